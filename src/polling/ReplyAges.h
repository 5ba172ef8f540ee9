#pragma once

#include "app/App.h"

#include <array>
#include <chrono>
#include <optional>

// When each receiver slot last answered, on the steady clock, so that the
// age of a reply is the time the program has run since it came. Setting the
// system clock, changing the time zone or a sleep of the machine leaves that
// age alone: the steady clock is CLOCK_MONOTONIC on Linux, which no clock
// setting moves and which stands still while the machine is suspended, as
// the polling timer does. The wall clock's record of the same reply
// (App.lastReceivedStatusTimestamp) says when it came, for the user to read.
class ReplyAges
{
public:
    using Clock = std::chrono::steady_clock;
    // A clock that a clock setting can move would report a receiver that
    // answers every poll as silent, or a silent one as answering.
    static_assert(Clock::is_steady, "reply ages are measured on a steady clock");

    // A slot outside the receiver slots is not noted: it has no sockets to answer on.
    void noteReply(qint64 slot, Clock::time_point at);
    // How long before now the slot's last noted reply came; nullopt when
    // none has come in this run.
    std::optional<Clock::duration> age(qint64 slot, Clock::time_point now) const;

private:
    static bool isSlot(qint64 slot) { return slot >= 0 && slot < App::maxReceivers; }

    std::array<std::optional<Clock::time_point>, App::maxReceivers> m_lastReply;
};
