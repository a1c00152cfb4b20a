// CoreServices as the component uses it: the Component Manager's records,
// selectors and instance calls (CarbonCore), and the classic result codes.
// Declarations with the framework's own names and layouts, for building the
// macOS component where the framework's headers are not installed.
#pragma once

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    unimpErr = -4,      // the call is not implemented
    paramErr = -50,     // a bad argument
    memFullErr = -108,  // out of memory
};

// 64-bit: a component call answers 32 bits.
typedef SInt32 ComponentResult;

struct ComponentRecord {
    long data[1];
};
typedef struct ComponentRecord ComponentRecord;
typedef ComponentRecord* Component;
struct ComponentInstanceRecord {
    long data[1];
};
typedef struct ComponentInstanceRecord ComponentInstanceRecord;
typedef ComponentInstanceRecord* ComponentInstance;

// The arguments of one call to a component's entry function: after the
// header, one long-sized slot per argument, the instance first, then the
// selector's arguments in declaration order.
struct ComponentParameters {
    UInt8 flags;
    UInt8 paramSize;  // bytes of arguments after the instance
    SInt16 what;      // the selector
#if __LP64__
    UInt32 padding;  // aligns the slots to 8 bytes
#endif
    long params[1];
};
typedef struct ComponentParameters ComponentParameters;

typedef ComponentResult (*ComponentRoutineProcPtr)(ComponentParameters* cp, Handle componentStorage);
typedef ComponentRoutineProcPtr ComponentRoutineUPP;

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};
typedef struct ComponentDescription ComponentDescription;

// Selectors every component answers; the component's own are positive.
enum {
    kComponentOpenSelect = -1,
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,
    kComponentVersionSelect = -4,
    kComponentRegisterSelect = -5,
    kComponentTargetSelect = -6,
    kComponentUnregisterSelect = -7,
};

enum {
    badComponentInstance = (SInt32)0x80008001,
    badComponentSelector = (SInt32)0x80008002,
};

void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage);
Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance);
// Accepts an instance in place of the component.
OSErr GetComponentInfo(Component aComponent, ComponentDescription* cd, Handle componentName, Handle componentInfo,
                       Handle componentIcon);

#ifdef __cplusplus
}
#endif
