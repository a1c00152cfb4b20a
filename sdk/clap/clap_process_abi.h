#pragma once

// One process call: audio buffers, the event lists, the status answered.

#include "clap_types.h"

typedef std::int32_t clap_process_status;
inline constexpr clap_process_status CLAP_PROCESS_ERROR = 0;                  // output discarded
inline constexpr clap_process_status CLAP_PROCESS_CONTINUE = 1;               // keep processing
inline constexpr clap_process_status CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;  // while the output is not silent
inline constexpr clap_process_status CLAP_PROCESS_TAIL = 3;                   // the tail extension decides
inline constexpr clap_process_status CLAP_PROCESS_SLEEP = 4;                  // until the next event or input

// One port's channels; exactly one of data32 and data64 is set.
typedef struct clap_audio_buffer {
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;        // to or from the audio interface, in frames
    std::uint64_t constant_mask;  // bit c: channel c holds one value (a hint)
} clap_audio_buffer_t;

// The start of every event; `size` covers the whole event.
typedef struct clap_event_header {
    std::uint32_t size;
    std::uint32_t time;        // frame offset within the block
    std::uint16_t space_id;    // CLAP_CORE_EVENT_SPACE_ID for the types below
    std::uint16_t type;
    std::uint32_t flags;       // CLAP_EVENT_IS_LIVE, CLAP_EVENT_DONT_RECORD
} clap_event_header_t;

inline constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
inline constexpr std::uint32_t CLAP_EVENT_IS_LIVE = 1;
inline constexpr std::uint32_t CLAP_EVENT_DONT_RECORD = 2;

// Core event types.
inline constexpr std::uint16_t CLAP_EVENT_NOTE_ON = 0;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_OFF = 1;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_VALUE = 5;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_MOD = 6;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
inline constexpr std::uint16_t CLAP_EVENT_TRANSPORT = 9;
inline constexpr std::uint16_t CLAP_EVENT_MIDI = 10;

// A parameter's new plain value (PARAM_VALUE); PARAM_MOD has the same layout.
typedef struct clap_event_param_value {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;          // the parameter's cookie, or null
    std::int32_t note_id;  // -1: every note
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double value;
} clap_event_param_value_t;

// Read-only, sorted by time; the list owns its events.
typedef struct clap_input_events {
    void* ctx;
    std::uint32_t(CLAP_ABI* size)(const struct clap_input_events* list);
    const clap_event_header_t*(CLAP_ABI* get)(const struct clap_input_events* list, std::uint32_t index);
} clap_input_events_t;

// try_push copies header.size bytes; false when the event could not be queued.
typedef struct clap_output_events {
    void* ctx;
    bool(CLAP_ABI* try_push)(const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

struct clap_event_transport;

typedef struct clap_process {
    std::int64_t steady_time;     // frames since some start, or -1
    std::uint32_t frames_count;
    const struct clap_event_transport* transport;  // null: free running
    const clap_audio_buffer_t* audio_inputs;       // one per audio-ports input, in port order
    clap_audio_buffer_t* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;
