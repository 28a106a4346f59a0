#pragma once
// The three online rooms: one table for entering, the fee, the victory prize and the next-match button.
#include <array>
#include <string_view>

namespace ok {

struct OnlineRoom {
    std::string_view id; // the stored "lastJoinedRoomId"
    int entry;           // gold needed to enter
    int fee;             // gold taken when the match is confirmed
    int prize;           // gold paid for a victory
};

inline constexpr std::array<OnlineRoom, 3> kOnlineRooms = {{
    {"1", 100, 100, 200},
    {"2", 350, 300, 600},
    {"3", 1000, 1000, 2000},
}};

inline const OnlineRoom* onlineRoom(std::string_view id) {
    for (const OnlineRoom& room : kOnlineRooms)
        if (room.id == id) return &room;
    return nullptr;
}

} // namespace ok
