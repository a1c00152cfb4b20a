// Compile-only: the layout facts hosts and plug-ins rely on, checked on
// every target. Pointers are 8 bytes on both 64-bit targets (System V and
// Win64), and every other field type has one size and alignment there.
#include <cstddef>

#include "clap_extensions_abi.h"
#include "clap_plugin_abi.h"
#include "clap_process_abi.h"

static_assert(sizeof(bool) == 1 && sizeof(clap_id) == 4 && CLAP_INVALID_ID == 0xFFFFFFFFu);
static_assert(CLAP_NAME_SIZE == 256 && CLAP_PATH_SIZE == 1024);
// Twelve bytes at alignment 4 means a pointer placed after a version starts at 16, with 4 bytes of
// padding.
static_assert(sizeof(clap_version_t) == 12 && alignof(clap_version_t) == 4);
// No padding here: 4 + 4 + 2 + 2 + 4 = 16.
static_assert(sizeof(clap_event_header_t) == 16 && alignof(clap_event_header_t) == 4);

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// Offsets and sizes below assume 8-byte pointers, hence the guard. The message names the field, as
// in "clap_plugin_t::init offset".
#define PIN(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "::" #field " offset")
#define SIZE(type, size) static_assert(sizeof(type) == (size), #type " size")

SIZE(clap_plugin_entry_t, 40);
PIN(clap_plugin_entry_t, init, 16);
PIN(clap_plugin_entry_t, deinit, 24);
PIN(clap_plugin_entry_t, get_factory, 32);

SIZE(clap_plugin_factory_t, 24);
PIN(clap_plugin_factory_t, get_plugin_descriptor, 8);
PIN(clap_plugin_factory_t, create_plugin, 16);

// The padded version takes 16 bytes and nine pointers follow: 16 + 9 * 8 = 88.
SIZE(clap_plugin_descriptor_t, 88);
PIN(clap_plugin_descriptor_t, id, 16);
PIN(clap_plugin_descriptor_t, name, 24);
PIN(clap_plugin_descriptor_t, vendor, 32);
PIN(clap_plugin_descriptor_t, url, 40);
PIN(clap_plugin_descriptor_t, manual_url, 48);
PIN(clap_plugin_descriptor_t, support_url, 56);
PIN(clap_plugin_descriptor_t, version, 64);
PIN(clap_plugin_descriptor_t, description, 72);
PIN(clap_plugin_descriptor_t, features, 80);

// Starts with the desc pointer instead of a version, so nothing is padded: 12 pointers make 96.
SIZE(clap_plugin_t, 96);
PIN(clap_plugin_t, plugin_data, 8);
PIN(clap_plugin_t, init, 16);
PIN(clap_plugin_t, destroy, 24);
PIN(clap_plugin_t, activate, 32);
PIN(clap_plugin_t, deactivate, 40);
PIN(clap_plugin_t, start_processing, 48);
PIN(clap_plugin_t, stop_processing, 56);
PIN(clap_plugin_t, reset, 64);
PIN(clap_plugin_t, process, 72);
PIN(clap_plugin_t, get_extension, 80);
PIN(clap_plugin_t, on_main_thread, 88);

SIZE(clap_host_t, 88);
PIN(clap_host_t, host_data, 16);
PIN(clap_host_t, name, 24);
PIN(clap_host_t, vendor, 32);
PIN(clap_host_t, url, 40);
PIN(clap_host_t, version, 48);
PIN(clap_host_t, get_extension, 56);
PIN(clap_host_t, request_restart, 64);
PIN(clap_host_t, request_process, 72);
PIN(clap_host_t, request_callback, 80);

// frames_count ends at 12, and 4 bytes of padding align transport to 16. The two 32-bit counts
// share the slot at 40, which puts in_events at 48.
SIZE(clap_process_t, 64);
PIN(clap_process_t, frames_count, 8);
PIN(clap_process_t, transport, 16);
PIN(clap_process_t, audio_inputs, 24);
PIN(clap_process_t, audio_outputs, 32);
PIN(clap_process_t, audio_inputs_count, 40);
PIN(clap_process_t, audio_outputs_count, 44);
PIN(clap_process_t, in_events, 48);
PIN(clap_process_t, out_events, 56);

// channel_count and latency fill one 8-byte slot, so the 64-bit mask lands at 24 without padding.
SIZE(clap_audio_buffer_t, 32);
PIN(clap_audio_buffer_t, data64, 8);
PIN(clap_audio_buffer_t, channel_count, 16);
PIN(clap_audio_buffer_t, latency, 20);
PIN(clap_audio_buffer_t, constant_mask, 24);

PIN(clap_event_header_t, time, 4);
PIN(clap_event_header_t, space_id, 8);
PIN(clap_event_header_t, type, 10);
PIN(clap_event_header_t, flags, 12);

// Two gaps: param_id ends at 20 and cookie waits until 24; key ends at 42 and the double waits
// until 48. Reordering or widening the small fields would move value.
SIZE(clap_event_param_value_t, 56);
PIN(clap_event_param_value_t, param_id, 16);
PIN(clap_event_param_value_t, cookie, 24);
PIN(clap_event_param_value_t, note_id, 32);
PIN(clap_event_param_value_t, port_index, 36);
PIN(clap_event_param_value_t, channel, 38);
PIN(clap_event_param_value_t, key, 40);
PIN(clap_event_param_value_t, value, 48);

SIZE(clap_input_events_t, 24);
PIN(clap_input_events_t, size, 8);
PIN(clap_input_events_t, get, 16);
SIZE(clap_output_events_t, 16);
PIN(clap_output_events_t, try_push, 8);

// The name runs from 4 to 260, so flags follow directly. channel_count ends at 268, port_type is
// aligned to 272, and 4 trailing bytes round 284 up to 288.
SIZE(clap_audio_port_info_t, 288);
PIN(clap_audio_port_info_t, name, 4);
PIN(clap_audio_port_info_t, flags, 260);
PIN(clap_audio_port_info_t, channel_count, 264);
PIN(clap_audio_port_info_t, port_type, 272);
PIN(clap_audio_port_info_t, in_place_pair, 280);
SIZE(clap_plugin_audio_ports_t, 16);

// name fills 16 to 272 and module 272 to 1296, so changing either size constant shifts the three
// doubles that end the record at 1320.
SIZE(clap_param_info_t, 1320);
PIN(clap_param_info_t, flags, 4);
PIN(clap_param_info_t, cookie, 8);
PIN(clap_param_info_t, name, 16);
PIN(clap_param_info_t, module, 272);
PIN(clap_param_info_t, min_value, 1296);
PIN(clap_param_info_t, max_value, 1304);
PIN(clap_param_info_t, default_value, 1312);
// Six function pointers; pinning flush at 40 fixes it as the last one.
SIZE(clap_plugin_params_t, 48);
PIN(clap_plugin_params_t, flush, 40);

SIZE(clap_plugin_state_t, 16);
SIZE(clap_istream_t, 16);
SIZE(clap_ostream_t, 16);
PIN(clap_istream_t, read, 8);
PIN(clap_ostream_t, write, 8);
// Extension records hold function pointers alone, with no version or context: 8 bytes for one, 16
// for two.
SIZE(clap_host_state_t, 8);
SIZE(clap_plugin_latency_t, 8);
SIZE(clap_plugin_tail_t, 8);
SIZE(clap_host_log_t, 8);
SIZE(clap_host_thread_check_t, 16);
#endif
