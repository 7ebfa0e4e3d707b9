#include "SystemTrash.h"

#include <cstring>

#if JUCE_LINUX
#include <gio/gio.h>
#endif

bool SystemTrash::moveToTrash (const juce::File& file, juce::String& error)
{
#if JUCE_LINUX
    // The framework's Linux version only renames into an existing trash folder and writes no trash
    // information, so the desktop could neither list nor restore the file.
    GFile* location = g_file_new_for_path (file.getFullPathName().toRawUTF8());
    GError* failure = nullptr;
    const bool trashed = g_file_trash (location, nullptr, &failure) != FALSE;

    if (!trashed)
        error = failure != nullptr ? juce::String::fromUTF8 (failure->message, (int)std::strlen (failure->message))
                                   : juce::String ("unknown error");

    g_clear_error (&failure);
    g_object_unref (location);
    return trashed;
#else
    if (file.moveToTrash())
        return true;

    error = "the system trash refused the file";
    return false;
#endif
}
