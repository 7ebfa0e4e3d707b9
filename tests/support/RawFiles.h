#pragma once

// Files reached by the bytes of their paths, past the framework: names on disk are any bytes, and a test
// must see exactly what lies there.

#include <juce_core/juce_core.h>

#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/** A path as the framework holds it, built from its bytes with their length. */
inline juce::File fileAt (const std::string& path)
{
    return juce::File (juce::String::fromUTF8 (path.data(), (int)path.size()));
}

inline std::string bytesOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

inline bool writeRaw (const std::string& path, const std::string& text)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write (fd, text.data(), text.size()) == (ssize_t)text.size();
    return ::close (fd) == 0 && written;
}

/** Reads a whole file; empty when it cannot be read. */
inline std::string readRaw (const std::string& path)
{
    std::string text;
    const int fd = ::open (path.c_str(), O_RDONLY);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
        text.append (buffer, (size_t)got);
    ::close (fd);
    return text;
}

inline bool existsRaw (const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat (path.c_str(), &info) == 0;
}

/** The names in a folder, hidden ones left out. */
inline std::set<std::string> namesIn (const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* directory = ::opendir (folder.c_str()))
    {
        while (const dirent* item = ::readdir (directory))
            if (item->d_name[0] != '.')
                names.insert (item->d_name);
        ::closedir (directory);
    }
    return names;
}
