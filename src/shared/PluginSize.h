#pragma once

/** The editor's size setting, 0 to 6 (default 2), kept by the processor and in the preferences and handed by
    const reference to every bounds setter of the controls. Only the hold and zoom switches act on it. */
using PluginSize = int;

constexpr PluginSize defaultPluginSize = 2;
