#pragma once
// What the rest of the game sees of the online client on "Online Root": the drawn opponent's lists that
// the match controller clears and shows on the online end panel, and the client's operations.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/names.hpp"
#include "platform/scene.hpp"

namespace ok {

class OnlineClient : public Component {
  public:
    static constexpr int kOpponentSlots = 50;
    // The candidates' identifiers, nicknames and scores, entry i for candidate i.
    std::vector<std::string> opponentId = std::vector<std::string>(kOpponentSlots);
    std::vector<std::string> opponentName = std::vector<std::string>(kOpponentSlots);
    std::vector<std::string> opponentScores = std::vector<std::string>(kOpponentSlots);
    int selectedOpponentHomeArrayId = 0; // the drawn opponent's index in the lists
    int myCurrentlyScore = 0;            // the player's points, from the last statistics reply
};

// The three online rooms: one table for entering, the fee, the victory prize and the next-match button.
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

// The online client's operations.
namespace ApiClass_Ops {
inline constexpr OperationName endGameFunction{"ApiClass_.endGameFunction"};
inline constexpr OperationName getHourlyOnlineCount{"ApiClass_.getHourlyOnlineCount"};
inline constexpr OperationName LeaderBoardFullStart{"ApiClass_.LeaderBoardFullStart"};
inline constexpr OperationName MultiRematchRequestIncoming{"ApiClass_.MultiRematchRequestIncoming"};
inline constexpr OperationName mpRoom_1{"ApiClass_.mpRoom_1"};
inline constexpr OperationName mpRoom_2{"ApiClass_.mpRoom_2"};
inline constexpr OperationName mpRoom_3{"ApiClass_.mpRoom_3"};
inline constexpr OperationName sideDestiny{"ApiClass_.sideDestiny"};
inline constexpr OperationName cancelSearch{"ApiClass_.cancelSearch"};
inline constexpr OperationName startFake{"ApiClass_.startFake"};
inline constexpr OperationName tryRegisterUsername{"ApiClass_.tryRegisterUsername"};
inline constexpr OperationName startnetworkControl{"ApiClass_.startnetworkControl"};
inline constexpr OperationName stopnetworkControl{"ApiClass_.stopnetworkControl"};
inline constexpr OperationName updateLastInfoStatus{"ApiClass_.updateLastInfoStatus"};
inline constexpr OperationName LeaderBoardFullStartNext{"ApiClass_.LeaderBoardFullStartNext"};
inline constexpr OperationName LeaderBoardFullStartPrev{"ApiClass_.LeaderBoardFullStartPrev"};
inline constexpr OperationName RematchRequestCanceledButton{"ApiClass_.RematchRequestCanceledButton"};
inline constexpr OperationName netProblemLeave{"ApiClass_.netProblemLeave"};
} // namespace ApiClass_Ops

} // namespace ok
