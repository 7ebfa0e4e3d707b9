// The built LV2 bundle's editor in a small X11 host of Qtractor's kind: the plug-in instantiated through lilv,
// its UI binary loaded and given a window of the host's own as parent, the UI's events run by the host's idle
// calls, and the host's window keeping the keyboard focus. Driven by the X server's own pointer (XTest).

// gtest before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "support/ClickToFocus.h"
#include "support/XConnection.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct UridMap
{
    std::map<std::string, LV2_URID> ids;

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        const auto found = ids.find (uri);
        return found != ids.end() ? found->second : ids[uri] = (LV2_URID)(ids.size() + 1);
    }
};

/** A HOME of its own: the plug-in writes its factory presets and preferences there. */
class FreshHomeFolder
{
public:
    FreshHomeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zan-lv2-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            return;
        path = pattern;
        const char* previous = std::getenv ("HOME");
        savedHome = previous != nullptr ? previous : "";
        setenv ("HOME", path.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~FreshHomeFolder()
    {
        if (path.empty())
            return;
        setenv ("HOME", savedHome.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    bool isValid() const { return !path.empty(); }

private:
    std::string path, savedHome;
};

/** The X server's pointer, as a user moves and clicks it. */
class Pointer
{
public:
    explicit Pointer (Display* displayIn) : display (displayIn) {}

    void moveTo (int x, int y)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSync (display, False);
    }

    void click (int x, int y)
    {
        moveTo (x, y);
        XTestFakeButtonEvent (display, Button1, True, CurrentTime);
        XTestFakeButtonEvent (display, Button1, False, CurrentTime);
        XSync (display, False);
    }

private:
    Display* display;
};

/** The plug-in and its editor as the host holds them. */
class Lv2EditorHost
{
public:
    Lv2EditorHost()
    {
        world = lilv_world_new();
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, (std::string (ZAN_LV2_BUNDLE) + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        lilv_world_load_specifications (world);

        LilvNode* uri = lilv_new_uri (world, ZAN_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        const auto intType = UridMap::map (&urids, LV2_ATOM__Int);
        const auto floatType = UridMap::map (&urids, LV2_ATOM__Float);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, LV2_PARAMETERS__sampleRate), sizeof (float), floatType,
              &sampleRate },
            { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t),
              intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t),
              intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        mapFeature = { LV2_URID__map, &map };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
        instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    }

    ~Lv2EditorHost()
    {
        if (ui != nullptr)
            uiDescriptor->cleanup (ui);
        if (uiLibrary != nullptr)
            dlclose (uiLibrary);
        if (instance != nullptr)
            lilv_instance_free (instance);
        lilv_world_free (world);
    }

    Lv2EditorHost (const Lv2EditorHost&) = delete;
    Lv2EditorHost& operator= (const Lv2EditorHost&) = delete;

    bool hasInstance() const { return instance != nullptr; }

    /** Loads the plug-in's X11 UI and opens it inside the given window. */
    bool openEditorIn (::Window parent)
    {
        LilvUIs* uis = lilv_plugin_get_uis (plugin);
        LILV_FOREACH (uis, it, uis)
        {
            const LilvUI* candidate = lilv_uis_get (uis, it);
            const std::string uiUri = lilv_node_as_uri (lilv_ui_get_uri (candidate));
            char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (candidate)), nullptr);
            char* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (candidate)), nullptr);
            uiLibrary = dlopen (binary, RTLD_NOW);
            const auto descriptorOf =
                uiLibrary != nullptr
                    ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (uiLibrary, "lv2ui_descriptor"))
                    : nullptr;
            for (std::uint32_t i = 0; descriptorOf != nullptr && uiDescriptor == nullptr; ++i)
            {
                const auto* descriptor = descriptorOf (i);
                if (descriptor == nullptr)
                    break;
                if (uiUri == descriptor->URI)
                    uiDescriptor = descriptor;
            }

            if (uiDescriptor != nullptr)
            {
                LV2_Feature parentFeature{ LV2_UI__parent, reinterpret_cast<void*> (parent) };
                LV2_Feature instanceFeature{ LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) };
                LV2_Feature idleFeature{ LV2_UI__idleInterface, nullptr };
                const LV2_Feature* features[] = { &parentFeature, &mapFeature,     &instanceFeature,
                                                  &idleFeature,   &optionsFeature, nullptr };
                LV2UI_Widget widget = nullptr;
                ui = uiDescriptor->instantiate (uiDescriptor, ZAN_LV2_URI, bundle, &ignoreWrite, nullptr, &widget,
                                                features);
                idle = static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface));
            }

            lilv_free (binary);
            lilv_free (bundle);
            break;
        }
        lilv_uis_free (uis);
        return ui != nullptr && idle != nullptr;
    }

    /** Runs the UI's idle calls for about the given time, every 30 ms as a host's GUI timer does. */
    void runIdleFor (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        do
        {
            idle->idle (ui);
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
        } while (std::chrono::steady_clock::now() < end);
    }

private:
    static void ignoreWrite (LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    UridMap urids;
    LV2_URID_Map map{ &urids, &UridMap::map };
    float sampleRate = 48000.0f;
    std::int32_t minBlock = 1, maxBlock = 512;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{}, optionsFeature{}, boundedFeature{};
    void* uiLibrary = nullptr;
    const LV2UI_Descriptor* uiDescriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
};

/** The pixels the screen shows in an area. */
std::vector<unsigned long> screenPixels (Display* display, int x, int y, unsigned width, unsigned height)
{
    XSync (display, False);
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage (display, XDefaultRootWindow (display), x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    for (int row = 0; row < (int)height; ++row)
        for (int column = 0; column < (int)width; ++column)
            pixels.push_back (XGetPixel (image, column, row) & 0xFFFFFFu);
    XDestroyImage (image);
    return pixels;
}
} // namespace

TEST (Lv2Editor, WithDisplayItsPresetMenuTakesAMousePickInAHostThatKeepsTheFocusOnItsOwnWindow)
{
    XConnection display;
    if (!display.isValid())
        GTEST_SKIP() << "no display";

    FreshHomeFolder home;
    ASSERT_TRUE (home.isValid());
    {
        Lv2EditorHost host;
        ASSERT_TRUE (host.hasInstance());

        // The host's window for the editor, at the top left of the screen.
        const ::Window window = XCreateSimpleWindow (display, XDefaultRootWindow (display), 0, 0, 710, 421, 0, 0, 0);
        XMapRaised (display, window);
        XSync (display, False);
        ASSERT_TRUE (host.openEditorIn (window));
        host.runIdleFor (1000);

        // The preset strip's text, centred at the top; the menu below it lists the factory folders first, and
        // "Bass" holds "Gentle bass", its first preset, in a submenu to its right.
        const auto stripText = [&] { return screenPixels (display, 277, 17, 156, 18); };
        const auto shownBefore = stripText();
        ASSERT_FALSE (shownBefore.empty());

        {
            const ClickToFocus focusingHost (window, window);
            ASSERT_TRUE (focusingHost.isValid());
            // Open the menu, rest on "Bass", slide right into its submenu, pick "Gentle bass", move away.
            const struct
            {
                int x, y;
                bool click;
                int idleMs;
            } steps[] = {
                { 355, 26, true, 600 },  { 300, 47, false, 500 }, { 420, 47, false, 100 },
                { 490, 47, false, 300 }, { 490, 47, true, 1500 }, { 5, 200, false, 300 },
            };
            Pointer mouse (display);
            for (const auto& step : steps)
            {
                if (step.click)
                    mouse.click (step.x, step.y);
                else
                    mouse.moveTo (step.x, step.y);
                host.runIdleFor (step.idleMs);
            }
        }

        EXPECT_NE (stripText(), shownBefore) << "the picked preset's name replaces \"Default\" on the strip";
        XDestroyWindow (display, window);
        XSync (display, False);
    }
}
