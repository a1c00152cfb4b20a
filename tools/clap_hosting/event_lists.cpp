/*
 * Presents host-side data as the C event lists a plug-in expects. Each list record carries a
 * pointer to its owning object, which the static callbacks cast back, so the object must stay in
 * place while the plug-in uses the list.
 */
#include "event_lists.h"

namespace claphost {

InputEventList::InputEventList(std::span<const ParameterChange> changes) {
    events_.reserve(changes.size());
    for (const ParameterChange& change : changes) {
        clap_event_param_value_t event{};
        event.header.size = sizeof event;
        // Events are not sorted here; the caller passes the changes in frame order.
        event.header.time = change.frame;
        event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        event.header.type = CLAP_EVENT_PARAM_VALUE;
        event.param_id = change.id;
        // In CLAP, -1 is a wildcard: the change applies to the whole parameter, not to one note.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = change.value;
        events_.push_back(event);
    }
    list_ = clap_input_events_t{this, &InputEventList::size, &InputEventList::get};
}

std::uint32_t CLAP_ABI InputEventList::size(const clap_input_events_t* list) {
    return static_cast<std::uint32_t>(static_cast<const InputEventList*>(list->ctx)->events_.size());
}

const clap_event_header_t* CLAP_ABI InputEventList::get(const clap_input_events_t* list, std::uint32_t index) {
    const auto& events = static_cast<const InputEventList*>(list->ctx)->events_;
    // With two events, indices 0 and 1 give headers and 2 gives null.
    return index < events.size() ? &events[index].header : nullptr;
}

OutputEventList::OutputEventList() { list_ = clap_output_events_t{this, &OutputEventList::tryPush}; }

bool CLAP_ABI OutputEventList::tryPush(const clap_output_events_t* list, const clap_event_header_t*) {
    // The event itself is not kept, only counted.
    ++static_cast<OutputEventList*>(list->ctx)->received_;
    return true;
}

}  // namespace claphost
