#pragma once

// The extensions a one-parameter stereo effect offers (audio ports, params,
// state, latency, tail) and the host extensions our host offers (log,
// thread check). A plug-in hands out its records from get_extension; they
// stay valid until destroy.

#include "clap_plugin_abi.h"
#include "clap_types.h"

// ---- audio ports: without it a plug-in has no audio ports at all.
inline constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
inline constexpr char CLAP_PORT_MONO[] = "mono";
inline constexpr char CLAP_PORT_STEREO[] = "stereo";

inline constexpr std::uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1;           // at most one each way, at index 0
inline constexpr std::uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 2;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 4;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 8;

typedef struct clap_audio_port_info {
    clap_id id;                   // stable; an input and an output may share it
    char name[CLAP_NAME_SIZE];    // displayable, NUL-terminated
    std::uint32_t flags;          // CLAP_AUDIO_PORT_*
    std::uint32_t channel_count;
    const char* port_type;        // CLAP_PORT_STEREO, ...; null or "" unspecified
    clap_id in_place_pair;        // the port it may share buffers with, or CLAP_INVALID_ID
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports {
    // [main-thread]
    std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin, bool is_input);
    // [main-thread] fills info; false for an index out of range.
    bool(CLAP_ABI* get)(const clap_plugin_t* plugin, std::uint32_t index, bool is_input,
                        clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

// ---- params: values reach the plug-in as PARAM_VALUE events in process or flush.
inline constexpr char CLAP_EXT_PARAMS[] = "clap.params";

inline constexpr std::uint32_t CLAP_PARAM_IS_STEPPED = 1;
inline constexpr std::uint32_t CLAP_PARAM_IS_PERIODIC = 2;
inline constexpr std::uint32_t CLAP_PARAM_IS_HIDDEN = 4;
inline constexpr std::uint32_t CLAP_PARAM_IS_READONLY = 8;
inline constexpr std::uint32_t CLAP_PARAM_IS_BYPASS = 16;
inline constexpr std::uint32_t CLAP_PARAM_IS_AUTOMATABLE = 32;
inline constexpr std::uint32_t CLAP_PARAM_IS_MODULATABLE = 1024;
inline constexpr std::uint32_t CLAP_PARAM_REQUIRES_PROCESS = 32768;
inline constexpr std::uint32_t CLAP_PARAM_IS_ENUM = 65536;

typedef struct clap_param_info {
    clap_id id;                    // stable for good
    std::uint32_t flags;           // CLAP_PARAM_*
    void* cookie;                  // echoed in events; may be null
    char name[CLAP_NAME_SIZE];     // displayable, NUL-terminated
    char module[CLAP_PATH_SIZE];   // "/"-separated group, "" for none
    double min_value;              // finite
    double max_value;              // finite
    double default_value;          // within [min, max]
} clap_param_info_t;

typedef struct clap_plugin_params {
    // [main-thread]
    std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);
    // [main-thread] by index; false out of range.
    bool(CLAP_ABI* get_info)(const clap_plugin_t* plugin, std::uint32_t param_index, clap_param_info_t* param_info);
    // [main-thread] by id: the current plain value.
    bool(CLAP_ABI* get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // [main-thread] NUL-terminated text within capacity.
    bool(CLAP_ABI* value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                                  std::uint32_t out_buffer_capacity);
    // [main-thread] parses what a user typed.
    bool(CLAP_ABI* text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                                  double* out_value);
    // [active ? audio-thread : main-thread] parameter events outside process;
    // never at the same time as process.
    void(CLAP_ABI* flush)(const clap_plugin_t* plugin, const clap_input_events_t* in,
                          const clap_output_events_t* out);
} clap_plugin_params_t;

// ---- state: the plug-in saves its parameters itself; hosts do not.
inline constexpr char CLAP_EXT_STATE[] = "clap.state";

// read answers the bytes read, 0 at the end, -1 on error; it may read fewer
// than asked for.
typedef struct clap_istream {
    void* ctx;
    std::int64_t(CLAP_ABI* read)(const struct clap_istream* stream, void* buffer, std::uint64_t size);
} clap_istream_t;

// write answers the bytes written or -1; it may write fewer than offered.
typedef struct clap_ostream {
    void* ctx;
    std::int64_t(CLAP_ABI* write)(const struct clap_ostream* stream, const void* buffer, std::uint64_t size);
} clap_ostream_t;

typedef struct clap_plugin_state {
    // [main-thread]
    bool(CLAP_ABI* save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    // [main-thread]
    bool(CLAP_ABI* load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

typedef struct clap_host_state {
    // [main-thread] for changes outside the parameters.
    void(CLAP_ABI* mark_dirty)(const clap_host_t* host);
} clap_host_state_t;

// ---- latency and tail, in frames.
inline constexpr char CLAP_EXT_LATENCY[] = "clap.latency";
inline constexpr char CLAP_EXT_TAIL[] = "clap.tail";

typedef struct clap_plugin_latency {
    // [main-thread & (being-activated | active)]
    std::uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
} clap_plugin_latency_t;

typedef struct clap_plugin_tail {
    // [main-thread, audio-thread] INT32_MAX or more: infinite.
    std::uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
} clap_plugin_tail_t;

// ---- host side: log and thread check.
inline constexpr char CLAP_EXT_LOG[] = "clap.log";
inline constexpr char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

typedef std::int32_t clap_log_severity;
inline constexpr clap_log_severity CLAP_LOG_DEBUG = 0;
inline constexpr clap_log_severity CLAP_LOG_INFO = 1;
inline constexpr clap_log_severity CLAP_LOG_WARNING = 2;
inline constexpr clap_log_severity CLAP_LOG_ERROR = 3;
inline constexpr clap_log_severity CLAP_LOG_FATAL = 4;
inline constexpr clap_log_severity CLAP_LOG_HOST_MISBEHAVING = 5;
inline constexpr clap_log_severity CLAP_LOG_PLUGIN_MISBEHAVING = 6;

typedef struct clap_host_log {
    // [thread-safe]
    void(CLAP_ABI* log)(const clap_host_t* host, clap_log_severity severity, const char* msg);
} clap_host_log_t;

typedef struct clap_host_thread_check {
    // [thread-safe]
    bool(CLAP_ABI* is_main_thread)(const clap_host_t* host);
    // [thread-safe]
    bool(CLAP_ABI* is_audio_thread)(const clap_host_t* host);
} clap_host_thread_check_t;
