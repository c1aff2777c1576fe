// The characters' movements. Every movement starts and ends in the rest pose
// (a looping one ends where it starts), so that one can follow another and
// loop without a jump. Keys are offsets from the rest pose: points, degrees
// (a positive angle turns the right arm or leg outward, the left one inward:
// `mirrored` keys raise the left side like the right), and scale factors.

#include "CharGen.h"

#include <string>
#include <utility>
#include <vector>

namespace CharGen
{

namespace
{

using Keys = std::vector<Key>;

ChannelKeys x(const std::string& bone, Keys keys)
{
    return {bone, Channel::X, std::move(keys)};
}
ChannelKeys y(const std::string& bone, Keys keys)
{
    return {bone, Channel::Y, std::move(keys)};
}
ChannelKeys angle(const std::string& bone, Keys keys)
{
    return {bone, Channel::Angle, std::move(keys)};
}
ChannelKeys scaleX(const std::string& bone, Keys keys)
{
    return {bone, Channel::ScaleX, std::move(keys)};
}
ChannelKeys scaleY(const std::string& bone, Keys keys)
{
    return {bone, Channel::ScaleY, std::move(keys)};
}

// A limb raised away from the body: the left side turns the other way.
Keys mirrored(Keys keys)
{
    for (Key& key : keys)
    {
        key.v = -key.v;
    }
    return keys;
}

// Both arms raised outward by the same keys.
std::vector<ChannelKeys> bothArms(const Keys& keys)
{
    return {angle("armRight", keys), angle("armLeft", mirrored(keys))};
}

void append(std::vector<ChannelKeys>& to, std::vector<ChannelKeys> more)
{
    for (ChannelKeys& c : more)
    {
        to.push_back(std::move(c));
    }
}

Move move(std::string name, std::vector<ChannelKeys> channels, std::vector<std::string> groups,
          std::vector<std::string> scenes = {})
{
    return {std::move(name), std::move(channels), std::move(groups), std::move(scenes), {}};
}

// Standing and breathing, 2 s.
Move idle(const std::string& name, std::vector<std::string> groups, std::vector<std::string> scenes = {})
{
    std::vector<ChannelKeys> c = {y("hip", {{0, 0}, {1.0f, 1.2f}, {2.0f, 0}}),
                                  scaleX("hip", {{0, 1}, {1.0f, 1.03f}, {2.0f, 1}}),
                                  angle("head", {{0, 0}, {1.0f, 3}, {2.0f, 0}})};
    append(c, bothArms({{0, 0}, {1.0f, 5}, {2.0f, 0}}));
    return move(name, std::move(c), std::move(groups), std::move(scenes));
}

// Looking to one side and then the other, 3 s.
Move lookAround(std::vector<std::string> groups)
{
    return move("IdleLookAround",
                {angle("head", {{0, 0}, {0.5f, 14}, {1.2f, 14}, {1.8f, -14}, {2.4f, -14}, {3.0f, 0}}),
                 x("head", {{0, 0}, {0.5f, 2}, {1.2f, 2}, {1.8f, -2}, {2.4f, -2}, {3.0f, 0}}),
                 angle("hip", {{0, 0}, {0.5f, 3}, {1.2f, 3}, {1.8f, -3}, {2.4f, -3}, {3.0f, 0}})},
                std::move(groups));
}

// Waving with the right arm, 2.4 s.
Move wave(std::vector<std::string> groups, std::vector<std::string> scenes)
{
    return move(
        "IdleWave",
        {angle("armRight", {{0, 0}, {0.4f, 150}, {0.7f, 115}, {1.0f, 150}, {1.3f, 115}, {1.6f, 150}, {2.2f, 0}}),
         angle("head", {{0, 0}, {0.4f, -6}, {1.6f, -6}, {2.2f, 0}}), y("hip", {{0, 0}, {2.4f, 0}})},
        std::move(groups), std::move(scenes));
}

// Rubbing his belly, hungry, 2 s.
Move hungry(std::vector<std::string> groups)
{
    return move(
        "IdleHungry",
        {angle("armRight", {{0, 0}, {0.3f, -40}, {0.6f, -55}, {0.9f, -40}, {1.2f, -55}, {1.5f, -40}, {2.0f, 0}}),
         angle("head", {{0, 0}, {0.3f, -6}, {1.5f, -6}, {2.0f, 0}})},
        std::move(groups));
}

// The movements of `from` with these names, as they are.
std::vector<Move> taken(const Repertoire& from, const std::vector<std::string>& names)
{
    std::vector<Move> moves;
    for (const std::string& name : names)
    {
        for (const Move& m : from.moves)
        {
            if (m.name == name)
            {
                moves.push_back(m);
            }
        }
    }
    return moves;
}

} // namespace

Repertoire leadMoves()
{
    const std::vector<std::string> levels = {"GeneralLevel", "FirstLevel"};
    Repertoire r;
    r.scenes = {"MainMenu", "GeneralLevel", "FirstLevel", "LevelResults"};
    r.groups = {{"Idle", "Idle"},
                {"Touch", "Idle"},
                {"Win", "Win"},
                {"LoseNoMoreFluid", ""},
                {"LoseSludge", ""},
                {"LoseWater", ""},
                {"LoseContaminatedWater", ""},
                {"BombStart", ""},
                {"BombExplodes", "BombReaction"},
                {"BombReaction", "Idle"}};

    r.moves.push_back(idle("Idle", {"Idle"}));
    r.moves.push_back(lookAround({"Idle"}));
    r.moves.push_back(wave({"Idle"}, {"MainMenu", "LevelResults"}));

    // Turning the tap's knob beside him: the right arm held forward, the hand
    // twisting twice, 2.4 s.
    {
        std::vector<ChannelKeys> c = {
            angle("armRight",
                  {{0, 0}, {0.3f, 80}, {0.6f, 95}, {0.9f, 70}, {1.2f, 95}, {1.5f, 70}, {1.8f, 80}, {2.4f, 0}}),
            angle("head", {{0, 0}, {0.3f, -8}, {1.8f, -8}, {2.4f, 0}}),
            angle("hip", {{0, 0}, {0.3f, -4}, {1.8f, -4}, {2.4f, 0}})};
        r.moves.push_back(move("IdleTurnNob", std::move(c), {"Idle"}, levels));
    }
    // Banging on the pipes with both fists, three times, 2 s.
    {
        std::vector<ChannelKeys> c = {
            y("hip", {{0, 0}, {0.3f, 1}, {0.5f, -2}, {0.8f, 1}, {1.0f, -2}, {1.3f, 1}, {1.5f, -2}, {2.0f, 0}}),
            angle("head", {{0, 0}, {0.5f, 6}, {1.0f, -6}, {1.5f, 6}, {2.0f, 0}})};
        append(c,
               bothArms(
                   {{0, 0}, {0.3f, 160}, {0.5f, 110}, {0.8f, 160}, {1.0f, 110}, {1.3f, 160}, {1.5f, 110}, {2.0f, 0}}));
        r.moves.push_back(move("IdleBangPipes", std::move(c), {"Idle"}, levels));
    }
    // Walking on the spot, a step with each foot, 0.8 s: the feet lift in
    // turn and the body rocks over the foot that stands; the credits move him
    // across the screen.
    {
        std::vector<ChannelKeys> c = {y("legRight", {{0, 0}, {0.2f, 3}, {0.4f, 0}, {0.8f, 0}}),
                                      y("legLeft", {{0, 0}, {0.4f, 0}, {0.6f, 3}, {0.8f, 0}}),
                                      angle("legRight", {{0, 0}, {0.2f, 10}, {0.4f, 0}, {0.6f, -6}, {0.8f, 0}}),
                                      angle("legLeft", {{0, 0}, {0.2f, 6}, {0.4f, 0}, {0.6f, -10}, {0.8f, 0}}),
                                      angle("hip", {{0, 0}, {0.2f, 4}, {0.4f, 0}, {0.6f, -4}, {0.8f, 0}}),
                                      y("hip", {{0, 0}, {0.2f, 1.5f}, {0.4f, 0}, {0.6f, 1.5f}, {0.8f, 0}}),
                                      angle("armRight", {{0, 0}, {0.2f, -12}, {0.4f, 0}, {0.6f, 12}, {0.8f, 0}}),
                                      angle("armLeft", {{0, 0}, {0.2f, -12}, {0.4f, 0}, {0.6f, 12}, {0.8f, 0}}),
                                      angle("head", {{0, 0}, {0.2f, -2}, {0.4f, 0}, {0.6f, 2}, {0.8f, 0}})};
        r.moves.push_back(move("Walk", std::move(c), {}));
    }

    // Touched: a giggling squash, a tug at the shower curtain, a fright, and
    // a chuckle that loops.
    {
        std::vector<ChannelKeys> c = {
            scaleY("hip", {{0, 1}, {0.15f, 0.88f}, {0.35f, 1.06f}, {0.55f, 0.96f}, {0.75f, 1}, {1.2f, 1}}),
            scaleX("hip", {{0, 1}, {0.15f, 1.1f}, {0.35f, 0.96f}, {0.55f, 1.03f}, {0.75f, 1}, {1.2f, 1}}),
            angle("head", {{0, 0}, {0.3f, 8}, {0.6f, -8}, {0.9f, 6}, {1.2f, 0}})};
        append(c, bothArms({{0, 0}, {0.3f, 40}, {0.9f, 40}, {1.2f, 0}}));
        r.moves.push_back(move("TouchGiggle", std::move(c), {"Touch"}));
    }
    {
        std::vector<ChannelKeys> c = {angle("armLeft", {{0, 0}, {0.4f, -170}, {0.8f, -170}, {1.1f, -60}, {1.6f, 0}}),
                                      x("hip", {{0, 0}, {0.4f, -3}, {0.8f, -3}, {1.1f, 2}, {1.6f, 0}}),
                                      angle("hip", {{0, 0}, {0.4f, 6}, {0.8f, 6}, {1.1f, -4}, {1.6f, 0}})};
        r.moves.push_back(move("TouchPullCurtain", std::move(c), {"Touch"}, levels));
    }
    {
        std::vector<ChannelKeys> c = {y("hip", {{0, 0}, {0.1f, -3}, {0.3f, 12}, {0.55f, 0}, {0.7f, -2}, {1.2f, 0}}),
                                      scaleY("head", {{0, 1}, {0.3f, 1.1f}, {0.55f, 1}, {1.2f, 1}})};
        append(c, bothArms({{0, 0}, {0.3f, 160}, {0.7f, 150}, {1.2f, 0}}));
        append(c, {angle("legRight", {{0, 0}, {0.3f, 15}, {0.55f, 0}, {1.2f, 0}}),
                   angle("legLeft", mirrored({{0, 0}, {0.3f, 15}, {0.55f, 0}, {1.2f, 0}}))});
        r.moves.push_back(move("TouchSpooked", std::move(c), {"Touch"}));
    }
    {
        std::vector<ChannelKeys> c = {scaleY("hip", {{0, 1}, {0.2f, 0.95f}, {0.4f, 1}, {0.6f, 0.95f}, {0.8f, 1}}),
                                      angle("head", {{0, 0}, {0.2f, 5}, {0.4f, 0}, {0.6f, -5}, {0.8f, 0}})};
        append(c, bothArms({{0, 0}, {0.2f, 30}, {0.4f, 20}, {0.6f, 30}, {0.8f, 0}}));
        r.moves.push_back(move("TouchChuckleCycle", std::move(c), {}));
    }

    // Winning: a cheering jump with both arms up, and a dance.
    {
        std::vector<ChannelKeys> c = {
            y("hip", {{0, 0}, {0.15f, -3}, {0.4f, 10}, {0.65f, 0}, {0.8f, -3}, {1.05f, 10}, {1.3f, 0}, {1.6f, 0}})};
        append(c, bothArms({{0, 0}, {0.3f, 165}, {1.3f, 165}, {1.6f, 0}}));
        r.moves.push_back(move("WinCheer", std::move(c), {"Win"}));
    }
    {
        std::vector<ChannelKeys> c = {
            x("hip", {{0, 0}, {0.4f, 4}, {0.8f, 0}, {1.2f, -4}, {1.6f, 0}}),
            angle("hip", {{0, 0}, {0.4f, -8}, {0.8f, 0}, {1.2f, 8}, {1.6f, 0}}),
            angle("armRight", {{0, 0}, {0.4f, 140}, {0.8f, 40}, {1.2f, 140}, {1.6f, 0}}),
            angle("armLeft", mirrored({{0, 0}, {0.4f, 40}, {0.8f, 140}, {1.2f, 40}, {1.6f, 0}})),
            angle("head", {{0, 0}, {0.4f, 8}, {1.2f, -8}, {1.6f, 0}})};
        r.moves.push_back(move("WinDance", std::move(c), {"Win"}));
    }

    // Losing, 2 s each.
    {
        std::vector<ChannelKeys> c = {angle("head", {{0, 0}, {0.4f, 12}, {1.5f, 12}, {2.0f, 0}}),
                                      y("hip", {{0, 0}, {0.4f, -1.5f}, {1.5f, -1.5f}, {2.0f, 0}})};
        append(c, bothArms({{0, 0}, {0.4f, 70}, {1.5f, 70}, {2.0f, 0}}));
        r.moves.push_back(move("LoseShrug", std::move(c), {"LoseNoMoreFluid"}));
    }
    {
        std::vector<ChannelKeys> c = {angle("head", {{0, 0}, {0.3f, -15}, {1.6f, -15}, {2.0f, 0}}),
                                      x("hip", {{0, 0}, {0.3f, -3}, {1.6f, -3}, {2.0f, 0}}),
                                      angle("armRight", {{0, 0}, {0.3f, 100}, {1.6f, 100}, {2.0f, 0}})};
        r.moves.push_back(move("LoseYuck", std::move(c), {"LoseSludge"}));
    }
    {
        std::vector<ChannelKeys> c = {angle("head", {{0, 0}, {0.6f, -10}, {1.4f, -10}, {2.0f, 0}}),
                                      y("head", {{0, 0}, {0.6f, -3}, {1.4f, -3}, {2.0f, 0}}),
                                      scaleY("hip", {{0, 1}, {0.6f, 0.93f}, {1.4f, 0.93f}, {2.0f, 1}})};
        append(c, bothArms({{0, 0}, {0.6f, -8}, {1.4f, -8}, {2.0f, 0}}));
        r.moves.push_back(move("LoseSad", std::move(c), {"LoseWater"}));
    }
    {
        std::vector<ChannelKeys> c = {angle("hip", {{0, 0}, {0.5f, 6}, {1.0f, -6}, {1.5f, 6}, {2.0f, 0}}),
                                      angle("head", {{0, 0}, {0.5f, -10}, {1.0f, 10}, {1.5f, -10}, {2.0f, 0}})};
        append(c, bothArms({{0, 0}, {0.5f, 20}, {1.5f, 20}, {2.0f, 0}}));
        r.moves.push_back(move("LoseSick", std::move(c), {"LoseContaminatedWater"}));
    }

    // A bomb: cowering with the arms over the head while its fuse burns, then
    // thrown up by the blast and dizzy.
    {
        std::vector<ChannelKeys> c = {y("hip", {{0, 0}, {0.2f, -4}, {0.5f, -4.5f}, {0.8f, -4}, {1.0f, 0}}),
                                      angle("head", {{0, 0}, {0.2f, -4}, {0.5f, 4}, {0.8f, -4}, {1.0f, 0}})};
        append(c, bothArms({{0, 0}, {0.2f, 165}, {0.8f, 165}, {1.0f, 0}}));
        r.moves.push_back(move("BombStart", std::move(c), {"BombStart"}));
    }
    {
        std::vector<ChannelKeys> c = {y("hip", {{0, 0}, {0.2f, 14}, {0.45f, 0}, {0.6f, 0}}),
                                      angle("hip", {{0, 0}, {0.2f, 10}, {0.45f, 0}, {0.6f, 0}})};
        append(c, bothArms({{0, 0}, {0.2f, 120}, {0.45f, 30}, {0.6f, 0}}));
        r.moves.push_back(move("BombExplodesStart", std::move(c), {"BombExplodes"}));
    }
    {
        std::vector<ChannelKeys> c = {
            angle("head", {{0, 0}, {0.3f, 12}, {0.6f, -12}, {0.9f, 10}, {1.2f, -6}, {1.4f, 0}}),
            x("head", {{0, 0}, {0.3f, 2}, {0.6f, -2}, {0.9f, 2}, {1.4f, 0}}),
            angle("hip", {{0, 0}, {0.3f, -4}, {0.6f, 4}, {0.9f, -3}, {1.4f, 0}})};
        r.moves.push_back(move("BombExplodesReaction", std::move(c), {"BombReaction"}));
    }
    return r;
}

Repertoire levelSelectMoves(Who who)
{
    Repertoire r;
    r.groups = {{"Idle", "Idle"}};
    r.moves.push_back(idle("Idle", {"Idle"}));
    r.moves.push_back(lookAround({"Idle"}));
    r.moves.push_back(wave({"Idle"}, {}));
    if (who == Who::Vexley)
    {
        r.moves.push_back(hungry({"Idle"}));
    }
    return r;
}

Repertoire secondMoves()
{
    Repertoire r;
    r.scenes = {"GeneralLevel", "BelowTobbel", "LevelResults"};
    r.groups = {{"Idle", "Idle"},        {"Touch", "Idle"},
                {"Win", "WinChew"},      {"WinChew", "WinChew"},
                {"LoseNoMoreFluid", ""}, {"LoseSludge", ""},
                {"LoseWater", ""},       {"LoseContaminatedWater", ""},
                {"BombStart", ""},       {"BombExplodes", "BombReaction"},
                {"BombReaction", "Idle"}};

    // What he shares with the lead character: standing, a fright, a chuckle
    // that loops, losing and the bombs.
    r.moves =
        taken(leadMoves(), {"Idle", "IdleLookAround", "TouchSpooked", "TouchChuckleCycle", "LoseShrug", "LoseYuck",
                            "LoseSad", "LoseSick", "BombStart", "BombExplodesStart", "BombExplodesReaction"});
    r.moves.push_back(hungry({"Idle"}));

    // Stamping with his fists shaking, fed up with waiting, 1.6 s.
    {
        std::vector<ChannelKeys> c = {
            y("legRight", {{0, 0}, {0.2f, 4}, {0.3f, 0}, {0.6f, 4}, {0.7f, 0}, {1.0f, 4}, {1.1f, 0}, {1.6f, 0}}),
            y("hip", {{0, 0}, {0.3f, -1.5f}, {0.4f, 0}, {0.7f, -1.5f}, {0.8f, 0}, {1.1f, -1.5f}, {1.6f, 0}}),
            angle("head", {{0, 0}, {0.2f, -10}, {1.3f, -10}, {1.6f, 0}})};
        append(c, bothArms({{0, 0}, {0.2f, 60}, {0.4f, 75}, {0.6f, 60}, {0.8f, 75}, {1.0f, 60}, {1.6f, 0}}));
        r.moves.push_back(move("IdleFrustratedStrong", std::move(c), {}));
    }
    // One chuckle with a hand over his mouth, 1.2 s.
    {
        std::vector<ChannelKeys> c = {
            scaleY("hip", {{0, 1}, {0.2f, 0.94f}, {0.4f, 1}, {0.6f, 0.94f}, {0.8f, 1}, {1.2f, 1}}),
            angle("armRight", {{0, 0}, {0.25f, 130}, {0.9f, 130}, {1.2f, 0}}),
            angle("head", {{0, 0}, {0.2f, 6}, {0.4f, -2}, {0.6f, 6}, {0.8f, -2}, {1.2f, 0}})};
        r.moves.push_back(move("TouchChuckle", std::move(c), {"Touch"}));
    }
    // Winning: leaning back with his mouth wide, then the bite (a marker the
    // level's food waits for) and a gulp, 1.4 s.
    {
        std::vector<ChannelKeys> c = {angle("hip", {{0, 0}, {0.4f, 8}, {0.6f, -6}, {1.0f, 0}, {1.4f, 0}}),
                                      scaleY("head", {{0, 1}, {0.4f, 1.15f}, {0.6f, 0.9f}, {0.9f, 1.05f}, {1.4f, 1}}),
                                      y("hip", {{0, 0}, {0.6f, -2}, {0.9f, 1}, {1.4f, 0}})};
        append(c, bothArms({{0, 0}, {0.4f, 50}, {0.6f, 20}, {1.4f, 0}}));
        Move eat = move("win_eat", std::move(c), {"Win"});
        eat.markers = {0.6f};
        r.moves.push_back(std::move(eat));
    }
    // Chewing, pleased, 1 s a cycle.
    {
        std::vector<ChannelKeys> c = {scaleY("head", {{0, 1}, {0.25f, 0.94f}, {0.5f, 1}, {0.75f, 0.94f}, {1.0f, 1}}),
                                      angle("head", {{0, 0}, {0.25f, 3}, {0.5f, 0}, {0.75f, -3}, {1.0f, 0}}),
                                      angle("armRight", {{0, 0}, {0.3f, -35}, {0.7f, -35}, {1.0f, 0}})};
        r.moves.push_back(move("WinChew", std::move(c), {"WinChew"}));
    }
    return r;
}

} // namespace CharGen
