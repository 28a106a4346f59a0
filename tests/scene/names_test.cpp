// Every operation and routine name the game's code declares is registered by a component of the built
// scenes, every button of the game scene is bound to a registered operation, and no call passes a name
// as a bare string. Names whose owner is not built yet are listed here, and only those may be missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "scene/scenes.hpp"

namespace ok::testing {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

// Declared by the match, menu, customise, online and advert faces for screens not built yet. Remove a
// name once its owner registers it: the test fails while a registered name is still listed.
const std::set<std::string> kNotBuiltYet = {};

struct SourceFile {
    std::string path;
    std::string text;
};

std::vector<SourceFile> gameSources() {
    std::vector<SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(OK_SOURCE_DIR) / "src")) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".hpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        files.push_back({entry.path().string(), text.str()});
    }
    return files;
}

std::vector<std::string> matches(const std::string& text, const std::regex& pattern, int group) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[group]);
    return found;
}

struct DeclaredNames {
    std::set<std::string> operations;
    std::set<std::string> routines;
};

DeclaredNames declaredNames(const std::vector<SourceFile>& files) {
    static const std::regex single(R"re((OperationName|RoutineName)\s*\w*\s*\{\s*"([^"]+)"\s*\})re");
    static const std::regex pair(
        R"re(KickButton\s+\w+\s*\{\s*\{\s*"([^"]+)"\s*\}\s*,\s*\{\s*"([^"]+)"\s*\}\s*\})re");
    DeclaredNames names;
    for (const SourceFile& f : files) {
        for (auto it = std::sregex_iterator(f.text.begin(), f.text.end(), single);
             it != std::sregex_iterator(); ++it)
            ((*it)[1] == "OperationName" ? names.operations : names.routines).insert((*it)[2]);
        for (int group : {1, 2})
            for (const std::string& name : matches(f.text, pair, group))
                names.operations.insert(name);
    }
    return names;
}

// Every routine any component of the scene defines, inactive objects included.
std::set<std::string> routinesOf(const Scene& scene, const std::set<std::string>& wanted) {
    std::set<std::string> found;
    for (const GameObject* o : scene.objects())
        for (const auto& c : o->components())
            for (const std::string& name : wanted)
                if (c->definesRoutine(RoutineName{name})) found.insert(name);
    return found;
}

class SceneNames : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.setStore(&store);
        registerScenes(engine);
        engine.loadScene(0);
        loadingRoutines = routinesOf(engine.scene(), declared.routines);
        for (int i = 0; i < 600 && engine.sceneIndex() != 1; ++i)
            engine.runFrame(kFrame);
        ASSERT_EQ(engine.sceneIndex(), 1) << "the loading scene never opened the game scene";
        engine.runFrame(kFrame);
        for (const std::string& name : engine.operations().names())
            registeredOperations.insert(name);
    }

    std::vector<SourceFile> sources = gameSources();
    DeclaredNames declared = declaredNames(sources);
    test::ScratchDir dir;
    Store store = Store::open(dir / "store.sqlite3");
    Engine engine{1};
    std::set<std::string> loadingRoutines;
    std::set<std::string> registeredOperations;
};

TEST_F(SceneNames, EveryDeclaredOperationIsRegisteredUnlessItsOwnerIsNotBuiltYet) {
    ASSERT_GT(declared.operations.size(), 100u)
        << "the source scan found too few names: is OK_SOURCE_DIR right?";
    for (const std::string& name : declared.operations) {
        const bool registered = registeredOperations.contains(name);
        if (kNotBuiltYet.contains(name))
            EXPECT_FALSE(registered) << name << " is registered now: take it off the not-built-yet list";
        else
            EXPECT_TRUE(registered) << name << " is declared but no component registers it";
    }
    for (const std::string& name : kNotBuiltYet)
        EXPECT_TRUE(declared.operations.contains(name))
            << name << " is listed as not built yet but not declared";
}

// Two registrations of one name would leave the second silently unreachable.
TEST_F(SceneNames, NoOperationIsRegisteredTwice) {
    std::map<std::string, int> count;
    for (const std::string& name : engine.operations().names())
        ++count[name];
    for (const auto& [name, n] : count)
        EXPECT_EQ(n, 1) << name << " is registered " << n << " times";
}

TEST_F(SceneNames, EveryDeclaredRoutineIsDefinedByAComponentOfTheScenes) {
    ASSERT_GT(declared.routines.size(), 30u);
    std::set<std::string> defined = routinesOf(engine.scene(), declared.routines);
    defined.insert(loadingRoutines.begin(), loadingRoutines.end());
    for (const std::string& name : declared.routines)
        EXPECT_TRUE(defined.contains(name)) << "no component defines the routine " << name;
}

TEST_F(SceneNames, EveryButtonIsBoundToARegisteredOperation) {
    int bindings = 0;
    for (const GameObject* o : engine.scene().objects())
        if (const auto* button = o->getComponent<Button>())
            for (const auto* list : {&button->onPress, &button->onRelease, &button->onClick})
                for (const Button::Binding& b : *list) {
                    ++bindings;
                    EXPECT_TRUE(registeredOperations.contains(b.operation) ||
                                kNotBuiltYet.contains(b.operation))
                        << o->name() << " is bound to " << b.operation << ", which no component registers";
                }
    EXPECT_GT(bindings, 20);
}

// A name written as a bare string in a call escapes both the compiler and the scan above.
TEST(SourceNames, NoCallPassesANameAsABareString) {
    static const std::regex bare(
        R"re(\b(startRoutine|stopRoutine|runningRoutines|defineRoutine|defineOperation|callOperation|\.call)\(\s*")re");
    for (const SourceFile& f : gameSources())
        for (const std::string& call : matches(f.text, bare, 1))
            ADD_FAILURE() << f.path << " calls " << call << " with a bare string";
}

// A subsystem reaches another only through that subsystem's face; the scene builders and the app may
// include anything.
TEST(SourceLayers, GameFoldersReachOtherSubsystemsThroughTheirFaces) {
    const std::set<std::string> faces = {"match/match.hpp",
                                         "players/players.hpp",
                                         "ball/ball.hpp",
                                         "presentation/presentation.hpp",
                                         "powerups/powerups.hpp",
                                         "online/online.hpp",
                                         "customization/customization.hpp",
                                         "league/league.hpp",
                                         "ads/ads.hpp"};
    static const std::regex include(R"re(#include "(\w+)/([\w.]+)")re");
    const std::string src = (fs::path(OK_SOURCE_DIR) / "src").string() + "/";
    for (const SourceFile& f : gameSources()) {
        const std::string folder = f.path.substr(src.size(), f.path.find('/', src.size()) - src.size());
        if (folder == "platform" || folder == "scene" || folder == "app") continue;
        for (auto it = std::sregex_iterator(f.text.begin(), f.text.end(), include);
             it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            const std::string header = target + "/" + std::string((*it)[2]);
            if (target == folder || target == "platform" || faces.contains(header)) continue;
            ADD_FAILURE() << f.path << " includes " << header << ", not its subsystem's face";
        }
    }
}

} // namespace
} // namespace ok::testing
