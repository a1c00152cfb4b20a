#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "clap_process_abi.h"

namespace claphost {

// One parameter change at a frame of the block.
struct ParameterChange {
    std::uint32_t frame;
    clap_id id;
    double value;
};

// The host's input event list for one call: PARAM_VALUE events in the
// given order. Built before the call, so the call itself allocates nothing.
class InputEventList {
public:
    explicit InputEventList(std::span<const ParameterChange> changes);
    const clap_input_events_t* list() const { return &list_; }

private:
    static std::uint32_t CLAP_ABI size(const clap_input_events_t* list);
    static const clap_event_header_t* CLAP_ABI get(const clap_input_events_t* list, std::uint32_t index);

    std::vector<clap_event_param_value_t> events_;
    clap_input_events_t list_;
};

// Accepts and counts what the plug-in sends back.
class OutputEventList {
public:
    OutputEventList();
    const clap_output_events_t* list() const { return &list_; }
    std::uint32_t received() const { return received_; }

private:
    static bool CLAP_ABI tryPush(const clap_output_events_t* list, const clap_event_header_t* event);

    std::uint32_t received_ = 0;
    clap_output_events_t list_;
};

}  // namespace claphost
