#pragma once

// Entry point, factory, plug-in descriptor, the plug-in and the host records.

#include "clap_process_abi.h"
#include "clap_types.h"

struct clap_host;
struct clap_plugin;

// What the factory lists for each plug-in; owned by the plug-in, valid until
// the entry's deinit.
typedef struct clap_plugin_descriptor {
    clap_version_t clap_version;  // the interface revision the plug-in was written for
    const char* id;               // unique, non-blank; reverse-DNS by custom
    const char* name;             // non-blank
    const char* vendor;           // optional: may be blank
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;          // e.g. "1.2.3"
    const char* description;
    const char* const* features;  // null-terminated list of keywords, the main category first
} clap_plugin_descriptor_t;

// One plug-in instance, owned by the plug-in; freed only through destroy.
typedef struct clap_plugin {
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;  // the plug-in's own

    // [main-thread] after creation; false: the host must destroy.
    bool(CLAP_ABI* init)(const struct clap_plugin* plugin);
    // [main-thread & !active]
    void(CLAP_ABI* destroy)(const struct clap_plugin* plugin);
    // [main-thread & !active] rate and block sizes stay fixed until deactivate.
    bool(CLAP_ABI* activate)(const struct clap_plugin* plugin, double sample_rate, std::uint32_t min_frames_count,
                             std::uint32_t max_frames_count);
    // [main-thread & active]
    void(CLAP_ABI* deactivate)(const struct clap_plugin* plugin);
    // [audio-thread & active & !processing]
    bool(CLAP_ABI* start_processing)(const struct clap_plugin* plugin);
    // [audio-thread & active & processing]
    void(CLAP_ABI* stop_processing)(const struct clap_plugin* plugin);
    // [audio-thread & active] clears all signal state; parameters stay.
    void(CLAP_ABI* reset)(const struct clap_plugin* plugin);
    // [audio-thread & active & processing] pointers in process are valid for the call only.
    clap_process_status(CLAP_ABI* process)(const struct clap_plugin* plugin, const clap_process_t* process);
    // [thread-safe] null for an extension the plug-in lacks; valid until destroy.
    const void*(CLAP_ABI* get_extension)(const struct clap_plugin* plugin, const char* id);
    // [main-thread] answers the host's request_callback.
    void(CLAP_ABI* on_main_thread)(const struct clap_plugin* plugin);
} clap_plugin_t;

// The host as a plug-in sees it; must outlive the plug-in's destroy.
typedef struct clap_host {
    clap_version_t clap_version;
    void* host_data;  // the host's own
    const char* name;     // mandatory
    const char* vendor;   // optional
    const char* url;      // optional
    const char* version;  // mandatory

    // [thread-safe] null for an extension the host lacks.
    const void*(CLAP_ABI* get_extension)(const struct clap_host* host, const char* extension_id);
    // [thread-safe] deactivate and activate again, possibly later.
    void(CLAP_ABI* request_restart)(const struct clap_host* host);
    // [thread-safe] activate and start processing.
    void(CLAP_ABI* request_process)(const struct clap_host* host);
    // [thread-safe] call on_main_thread later.
    void(CLAP_ABI* request_callback)(const struct clap_host* host);
} clap_host_t;

inline constexpr char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

// [thread-safe] every member.
typedef struct clap_plugin_factory {
    std::uint32_t(CLAP_ABI* get_plugin_count)(const struct clap_plugin_factory* factory);
    // null for an index out of range.
    const clap_plugin_descriptor_t*(CLAP_ABI* get_plugin_descriptor)(const struct clap_plugin_factory* factory,
                                                                     std::uint32_t index);
    // null on error; the plug-in must not call the host from here.
    const clap_plugin_t*(CLAP_ABI* create_plugin)(const struct clap_plugin_factory* factory,
                                                  const clap_host_t* host, const char* plugin_id);
} clap_plugin_factory_t;

// The exported data object `clap_entry`.
typedef struct clap_plugin_entry {
    clap_version_t clap_version;
    // Before anything else; fast, no user interaction. Must cope with being
    // called again (a counted init). Path: the library (or the macOS bundle).
    bool(CLAP_ABI* init)(const char* plugin_path);
    // Once per init that answered true.
    void(CLAP_ABI* deinit)(void);
    // [thread-safe] null for an unknown factory id; the host never frees it.
    const void*(CLAP_ABI* get_factory)(const char* factory_id);
} clap_plugin_entry_t;
