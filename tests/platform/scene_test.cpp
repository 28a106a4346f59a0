/*
 * Drives a whole Engine through scene loads and frames and checks what game objects, components
 * and transforms do on the way. Each test has a fixture with an engine of its own, builds a scene
 * through a builder callback, then steps time by hand with runFrame. Probe components write their
 * lifecycle calls to the shared journal, so a test can compare the exact order of events. What
 * must happen at once is checked straight after the call, and what is put off is checked only
 * after a frame has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

using namespace ok;

namespace {

// Shared by the probes of a test and outlives the fixture's engine, so SetUp empties it; otherwise
// the entries of one test would show up in the next.
std::vector<std::string> journal;

constexpr OperationName kPoke{"Probe.poke"}, kAdd{"Probe.add"};

// Records its lifecycle calls under its label. The label is read when a call comes, so an entry
// such as "first.awake" also proves that the builder had set the label before awake ran.
class Probe : public Component {
  public:
    std::string label;
    GameObject* foundAtAwake = nullptr;
    void awake() override {
        journal.push_back(label + ".awake");
        // Looks for an object that the builder may create after this one, so it is found only if
        // awake waits until the whole scene is built.
        foundAtAwake = find("Other");
        defineOperation(kPoke, &Probe::poke);
        defineOperation(kAdd, &Probe::add);
    }
    void onEnable() override { journal.push_back(label + ".enable"); }
    void onDisable() override { journal.push_back(label + ".disable"); }
    void start() override { journal.push_back(label + ".start"); }
    // Counts instead of writing to the journal, so that frames do not bury the entry a test
    // expects at the back.
    void update() override { ++updates; }
    void onDestroy() override { journal.push_back(label + ".destroy"); }
    void poke() { ++pokes; }
    void add(int n) { pokes += n; }
    int updates = 0;
    int pokes = 0;
};

struct SceneTest : ::testing::Test {
    Engine engine;
    void SetUp() override { journal.clear(); }
    // Registers the builder as scene 0 and loads it. The builder has run and active objects are
    // awake when this returns, with no frame needed, which is why tests may use pointers captured
    // in the builder right away.
    Scene& load(SceneBuilder builder) {
        engine.registerScene(0, "test", std::move(builder));
        engine.loadScene(0);
        return engine.scene();
    }
};

TEST_F(SceneTest, BuilderFieldsAreSetBeforeAwakeAndAwakeSeesTheWholeScene) {
    Probe* probe = nullptr;
    load([&](Scene& s) {
        probe = &s.create("First").addComponent<Probe>();
        probe->label = "first";
        s.create("Other");
    });
    ASSERT_NE(probe->foundAtAwake, nullptr);
    // The list is compared whole, so a start during the load would fail here: start has to wait
    // for the first frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"first.awake", "first.enable"}));
    engine.runFrame(1 / 60.0f);
    engine.runFrame(1 / 60.0f);
    EXPECT_EQ(journal.back(), "first.start");
    // Two frames give two updates, so the frame that calls start calls update as well.
    EXPECT_EQ(probe->updates, 2);
}

TEST_F(SceneTest, InactiveObjectsWakeOnFirstActivationAndAreNotFound) {
    Probe* probe = nullptr;
    GameObject* panel = nullptr;
    Scene& s = load([&](Scene& s) {
        panel = &s.create("Panel");
        panel->setTag("panel");
        // The panel is switched off before the child exists, so the child is inactive only through
        // its parent and its probe must not wake during the load.
        panel->setActive(false);
        GameObject& child = s.create("Child", panel);
        probe = &child.addComponent<Probe>();
        probe->label = "child";
    });
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(s.find("Panel"), nullptr);
    EXPECT_EQ(s.find("Child"), nullptr);
    EXPECT_EQ(s.findWithTag("panel"), nullptr);
    // Unlike find, findAny also returns inactive objects, and it is the way to reach them by name.
    EXPECT_EQ(s.findAny("Panel"), panel);
    // Activation wakes the child inside this call, before any frame. The checks below rely on
    // that.
    panel->setActive(true);
    EXPECT_EQ(s.find("Child"), &probe->gameObject());
    EXPECT_EQ(journal, (std::vector<std::string>{"child.awake", "child.enable"}));
    panel->setActive(false);
    EXPECT_EQ(journal.back(), "child.disable");
    engine.runFrame(1 / 60.0f);
    // The probe was enabled and disabled again between frames, so the frame passes it over.
    EXPECT_EQ(probe->updates, 0);
}

TEST_F(SceneTest, TransformsComposeThroughParents) {
    Scene& s = load([](Scene& s) {
        GameObject& root = s.create("Root");
        root.transform().setPosition({1, 0, 0});
        root.transform().setEulerAngles({0, 90, 0});
        GameObject& arm = s.create("Arm", &root);
        arm.transform().setLocalPosition({0, 0, 2});
    });
    // The root's quarter turn about y takes +z to +x, so the arm's local (0, 0, 2) becomes (2, 0,
    // 0), and the root's position makes it (3, 0, 0).
    Vec3 p = s.find("Arm")->transform().position();
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    s.find("Arm")->transform().setPosition({1, 5, 0});
    // Setting a world position rewrites the local one. The arm is now 5 straight above the root,
    // and a turn about y leaves that height as it is.
    EXPECT_NEAR(s.find("Arm")->transform().localPosition().y, 5, 1e-5);
    EXPECT_EQ(s.find("Root")->transform().find("Arm"), &s.find("Arm")->transform());
}

// Three levels, so that every one of position, rotation and scale comes through a grandparent.
TEST_F(SceneTest, TransformsComposeThroughGrandparents) {
    Scene& s = load([](Scene& s) {
        GameObject& root = s.create("Root");
        root.transform().setPosition({1, 0, 0});
        root.transform().setEulerAngles({0, 90, 0}); // +z turns to +x, +x to -z
        root.transform().setLocalScale({2, 2, 2});
        GameObject& mid = s.create("Mid", &root);
        mid.transform().setLocalPosition({0, 0, 1});
        mid.transform().setLocalScale({3, 3, 3});
        s.create("Leaf", &mid).transform().setLocalPosition({1, 0, 0});
    });
    // Mid lies at (1, 0, 0) plus 2 * 1 along +x, which is (3, 0, 0). The scales multiply to 6, so
    // the leaf's local x of 1 becomes 6 along -z and puts it at (3, 0, -6).
    Transform& leaf = s.find("Leaf")->transform();
    struct Case {
        Vec3 local, world;
    };
    // With a total scale of 6, a local z of 1 moves the point 6 along +x, from 3 to 9, and a local
    // y of 0.5 moves it 3 up. The inverse must lead from the world point back to the local one.
    for (Case c :
         {Case{{0, 0, 0}, {3, 0, -6}}, Case{{0, 0, 1}, {9, 0, -6}}, Case{{0, 0.5f, 0}, {3, 3, -6}}}) {
        Vec3 w = leaf.transformPoint(c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        EXPECT_NEAR(w.z, c.world.z, 1e-4);
        Vec3 back = leaf.inverseTransformPoint(c.world);
        EXPECT_NEAR(back.x, c.local.x, 1e-5);
        EXPECT_NEAR(back.y, c.local.y, 1e-5);
        EXPECT_NEAR(back.z, c.local.z, 1e-5);
    }
    EXPECT_NEAR(leaf.position().z, -6, 1e-4);
    leaf.setPosition({3, 1, -6});
    EXPECT_NEAR(leaf.localPosition().x, 1, 1e-5);
    // One unit up in the world is divided by the parents' scale of 2 * 3, which gives 1/6. The x
    // and z of the leaf stay as the builder set them.
    EXPECT_NEAR(leaf.localPosition().y, 1.0f / 6, 1e-5);
    EXPECT_NEAR(leaf.localPosition().z, 0, 1e-5);
    // Both at once land where the two one by one do.
    Quat turn = Quat::euler({30, 0, 0});
    leaf.setPositionAndRotation({9, 0, -6}, turn);
    Vec3 local = leaf.localPosition();
    Quat localTurn = leaf.localRotation();
    leaf.setPosition({9, 0, -6});
    leaf.setRotation(turn);
    EXPECT_EQ(local, leaf.localPosition());
    EXPECT_EQ(localTurn, leaf.localRotation());
    Transform::WorldPose pose = leaf.worldPose();
    EXPECT_EQ(pose.position, leaf.position());
    EXPECT_EQ(pose.rotation, leaf.rotation());
    EXPECT_EQ(pose.scale, leaf.lossyScale());
}

// Look-up fixtures: a final class is matched by its exact type, the others through their hierarchy.
class Marker : public Component {
  public:
    std::string label;
};
class Special final : public Marker {};
class Plain final : public Component {};

// Turns a missing component into "none", so that a table row can state an absent result in the
// same column as a label.
template <class T> std::string labelOf(T* found) {
    return found ? found->label : "none";
}

TEST_F(SceneTest, GetComponentFindsTheFirstOfAKindOrOfADerivedKind) {
    Scene& s = load([](Scene& s) {
        GameObject& both = s.create("Both");
        both.addComponent<Plain>();
        both.addComponent<Marker>().label = "marker";
        both.addComponent<Special>().label = "special";
        s.create("OnlySpecial").addComponent<Special>().label = "lone special";
        s.create("Empty");
    });
    struct Case {
        const char* object;
        std::string marker, special;
        bool plain;
    };
    // In "Both" the plain Marker was added before the Special, so a search for Marker returns it
    // first. In "OnlySpecial" the same search must accept the derived class.
    for (const Case& c :
         {Case{"Both", "marker", "special", true}, Case{"OnlySpecial", "lone special", "lone special", false},
          Case{"Empty", "none", "none", false}}) {
        GameObject& o = *s.find(c.object);
        EXPECT_EQ(labelOf(o.getComponent<Marker>()), c.marker) << c.object;
        EXPECT_EQ(labelOf(o.getComponent<Special>()), c.special) << c.object;
        EXPECT_EQ(o.getComponent<Plain>() != nullptr, c.plain) << c.object;
    }
}

// Root > Off (inactive) > [Special "off"], Root > On [Marker "on"] > Deep [Special "deep"],
// Root > Last [Special "last"]; Hidden (inactive) > Inner [Special "inner"].
TEST_F(SceneTest, GetComponentInChildrenFindsTheFirstOfTheListInChildren) {
    Scene& s = load([](Scene& s) {
        GameObject& root = s.create("Root");
        root.addComponent<Plain>();
        GameObject& off = s.create("Off", &root);
        off.addComponent<Special>().label = "off";
        off.setActive(false);
        GameObject& on = s.create("On", &root);
        on.addComponent<Marker>().label = "on";
        s.create("Deep", &on).addComponent<Special>().label = "deep";
        s.create("Last", &root).addComponent<Special>().label = "last";
        GameObject& hidden = s.create("Hidden");
        s.create("Inner", &hidden).addComponent<Special>().label = "inner";
        hidden.setActive(false);
    });
    // Goes through findAny because some cases start from an inactive object, which find would not
    // return.
    auto object = [&](const char* name) { return s.findAny(name); };
    struct Case {
        const char* from;
        bool includeInactive;
        std::string marker, special;
    };
    // The search begins with the object itself and goes depth first: from Root, "deep" comes
    // before "last" although Last is nearer to the root. Without inactive objects the whole branch
    // under Off drops out. Inner gives "none" as well, because its parent is switched off even
    // though it never was itself.
    for (const Case& c : {Case{"Root", false, "on", "deep"}, Case{"Root", true, "off", "off"},
                          Case{"On", false, "on", "deep"}, Case{"Last", false, "last", "last"},
                          Case{"Off", false, "none", "none"}, Case{"Off", true, "off", "off"},
                          Case{"Inner", false, "none", "none"}, Case{"Hidden", true, "inner", "inner"}}) {
        GameObject& o = *object(c.from);
        std::string where = std::string(c.from) + (c.includeInactive ? " with inactive" : "");
        EXPECT_EQ(labelOf(o.getComponentInChildren<Marker>(c.includeInactive)), c.marker) << where;
        EXPECT_EQ(labelOf(o.getComponentInChildren<Special>(c.includeInactive)), c.special) << where;
        // The single search and the full list must agree on which match comes first, so both are
        // held against the same expected label.
        auto all = o.getComponentsInChildren<Marker>(c.includeInactive);
        EXPECT_EQ(labelOf(all.empty() ? nullptr : all.front()), c.marker) << where << ", the full list";
    }
    EXPECT_NE(object("Root")->getComponentInChildren<Plain>(), nullptr);
    // Plain sits on Root only, so this shows that the search goes down and never up to a parent.
    EXPECT_EQ(object("On")->getComponentInChildren<Plain>(), nullptr);
}

TEST_F(SceneTest, EulerAnglesRoundTrip) {
    // An angle of 350 has to come back as 350 and not as -10, although both describe the same
    // turn.
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{350, 0, 0}, Vec3{80, 170, 5}}) {
        Vec3 back = Quat::euler(e).eulerAngles();
        EXPECT_NEAR(back.x, e.x, 1e-3);
        EXPECT_NEAR(back.y, e.y, 1e-3);
        EXPECT_NEAR(back.z, e.z, 1e-3);
    }
}

// The pitch alone is the first Euler angle to the bit, on both sides of the straight-up pole and
// past it, where the other two angles are worked out another way.
TEST_F(SceneTest, PitchIsTheFirstEulerAngle) {
    for (Vec3 e : {Vec3{0, 0, 0}, Vec3{5, 0, 0}, Vec3{355, 180, 0}, Vec3{89.9f, 10, 0}, Vec3{90, 0, 0},
                   Vec3{270, 45, 0}, Vec3{-120, 30, 60}, Vec3{200, 300, 100}}) {
        Quat q = Quat::euler(e);
        // Compared with what eulerAngles gives and not with e.x, because an input such as -120
        // need not come back as the number that went in.
        EXPECT_EQ(q.pitch(), q.eulerAngles().x) << e.x << " " << e.y << " " << e.z;
    }
}

TEST_F(SceneTest, PrefabCopiesAndDeferredDestroy) {
    Scene& s = load([](Scene& s) {
        // The label is set after addComponent and still appears in the journal as "coin.awake", so
        // instantiate wakes the copy only once this function has returned.
        s.definePrefab("Coin", [](Scene& sc) -> GameObject& {
            GameObject& o = sc.create("Coin");
            o.setTag("coin");
            o.addComponent<Probe>().label = "coin";
            return o;
        });
    });
    GameObject& a = s.instantiate("Coin", {1, 2, 3}, Quat::identity());
    s.instantiate("Coin", {4, 5, 6}, Quat::identity());
    EXPECT_EQ(a.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(s.findAllWithTag("coin").size(), 2u);
    EXPECT_EQ(journal, (std::vector<std::string>{"coin.awake", "coin.enable", "coin.awake", "coin.enable"}));
    s.destroy(a);
    // A destroyed object drops out of searches at once, but onDestroy and the removal from the
    // object list wait for the next frame.
    EXPECT_EQ(s.findAllWithTag("coin").size(), 1u);
    engine.runFrame(1 / 60.0f);
    EXPECT_EQ(journal.back(), "coin.destroy");
    EXPECT_EQ(s.objects().size(), 1u);
}

TEST_F(SceneTest, OperationsAreCalledByName) {
    Probe* probe = nullptr;
    load([&](Scene& s) { probe = &s.create("P").addComponent<Probe>(); });
    EXPECT_TRUE(engine.operations().call("Probe.poke"));
    EXPECT_TRUE(engine.operations().call("Probe.add", 5));
    EXPECT_FALSE(engine.operations().call("Probe.missing"));
    // One from poke and 5 from add make 6; the unknown name has changed nothing.
    EXPECT_EQ(probe->pokes, 6);
    engine.scene().destroy(probe->gameObject());
    engine.runFrame(1 / 60.0f);
    // The names defined in awake go away with the component, so a later call cannot reach a
    // destroyed probe.
    EXPECT_FALSE(engine.operations().has("Probe.poke"));
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    engine.registerScene(0, "loading", [](Scene& s) { s.create("Loader"); });
    engine.registerScene(1, "game", [](Scene& s) { s.create("MainObj"); });
    engine.loadScene(0);
    auto load = engine.loadSceneAsync(1);
    load->allowSceneActivation = false;
    // Several frames pass while activation is held back, to show that the load stays at 0.9 and
    // the old scene stays current however long it waits.
    for (int i = 0; i < 5; ++i)
        engine.runFrame(1 / 60.0f);
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_EQ(engine.scene().name(), "loading");
    load->allowSceneActivation = true;
    // The permission takes effect in the next frame, which both swaps the scene and marks the load
    // as done.
    engine.runFrame(1 / 60.0f);
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(engine.scene().name(), "game");
    EXPECT_NE(engine.scene().find("MainObj"), nullptr);
}

// The window draws a background-loaded scene unseen: it must get it once, built, before it shows.
TEST_F(SceneTest, APreparerGetsABackgroundSceneOnceBeforeItIsActivated) {
    engine.registerScene(0, "loading", [](Scene& s) { s.create("Loader"); });
    engine.registerScene(1, "game", [](Scene& s) { s.create("MainObj"); });
    std::vector<std::string> prepared;
    // The checks inside run while the engine is calling back: the next scene already has its
    // objects, yet the current one is still "loading". The direct load of scene 0 below must not
    // come here, since that scene has no MainObj.
    engine.setScenePreparer([&](const Scene& next) {
        EXPECT_NE(next.find("MainObj"), nullptr);
        EXPECT_EQ(engine.scene().name(), "loading");
        prepared.push_back(next.name());
    });
    engine.loadScene(0);
    auto load = engine.loadSceneAsync(1);
    load->allowSceneActivation = false;
    for (int i = 0; i < 3; ++i)
        engine.runFrame(1 / 60.0f);
    // Three frames were spent waiting, yet the scene is handed over a single time.
    EXPECT_EQ(prepared, std::vector<std::string>{"game"});
    load->allowSceneActivation = true;
    engine.runFrame(1 / 60.0f);
    EXPECT_EQ(engine.scene().name(), "game");
    // A scene switched to at once is not prepared: nothing shows meanwhile to hide the work behind.
    engine.loadScene(0);
    engine.runFrame(1 / 60.0f);
    EXPECT_EQ(prepared.size(), 1u);
}

TEST_F(SceneTest, KeptObjectsSurviveASceneLoad) {
    engine.registerScene(0, "a", [&](Scene& s) {
        GameObject& root = s.create("Online Root");
        // Marked while scene "a" is still being built, so the mark has to hold from inside a
        // builder too.
        engine.keepAcrossLoads(root);
        s.create("Temporary");
    });
    engine.registerScene(1, "b", [](Scene& s) { s.create("MainObj"); });
    engine.loadScene(0);
    engine.loadScene(1);
    engine.runFrame(1 / 60.0f);
    EXPECT_NE(engine.scene().find("Online Root"), nullptr);
    EXPECT_EQ(engine.scene().find("Temporary"), nullptr);
    // The builder of "b" does not create the kept root, so finding it after the reload means that
    // it was carried over a second time and not built anew.
    engine.reloadScene();
    engine.runFrame(1 / 60.0f);
    EXPECT_NE(engine.scene().find("Online Root"), nullptr);
    EXPECT_NE(engine.scene().find("MainObj"), nullptr);
}

} // namespace
