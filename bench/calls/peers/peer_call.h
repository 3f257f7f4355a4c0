// One un20 call of a peer plugin: the host calls un20 makes, in the order it makes them,
// with each host text taken by the peer at once, before the next host call, and never read
// again. A peer is a class whose object holds one call's memory, all of it freed when the
// call ends, so that nothing but the binding outlives a call:
//
//   bool take_input(const char* text)    copies the "input" parameter (null: none)
//   std::string_view input() const       that copy, ending in a NUL
//   bool take_space(const char* text)    copies the "space" parameter (null: none)
//   void send_item(qv_setdata_fn, const char* item)
//       builds the line from the host's item (not empty), taken before any other host call,
//       and sends it
//   void send_text(qv_setdata_fn, std::string_view text)
//       builds the line from text, the parameter's copy or the default item's key, and sends it
//
// A false from take_* (no memory) ends the call without a line; so does a malformed escape.
#pragma once

#include <string_view>

#include "bench/calls/peers/peer_host.h"

#if defined(_WIN32)
#define PEER_EXPORT __declspec(dllexport)
#else
#define PEER_EXPORT __attribute__((visibility("default")))
#endif

namespace peer {

template <typename Peer>
void un20_call(const char* file_name) {
    Host host;
    if (!host_for_call(file_name, &host)) return;
    Peer peer;
    if (!peer.take_input(host.getdata("*KEY INPUT"))) return;
    if (!peer.take_space(host.getdata("*KEY SPACE"))) return;
    const std::string_view input = peer.input();
    // An input that begins with '*' names an item, decoded instead when the host has it.
    const std::string_view key = input.empty() ? std::string_view("*XVR FILE NAME") : input;
    if (key.front() == '*') {
        const char* const item = host.getdata(key.data());
        if (item != nullptr && *item != '\0') {
            peer.send_item(host.setdata, item);
            return;
        }
    }
    peer.send_text(host.setdata, key);
}

}  // namespace peer
