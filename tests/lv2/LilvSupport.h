#pragma once

// What the LV2 tests' small lilv hosts share: a URID map, lilv nodes the test owns and atom sequence buffers.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

/** The host's URID map: each URI gets the next number, from 1. */
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;

    LV2_URID map (const char* uri)
    {
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;

        names.emplace_back (uri);
        return ids[uri] = (LV2_URID)names.size();
    }

    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<UridMap*> (handle)->map (uri);
    }

    static const char* unmapCallback (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& names = static_cast<UridMap*> (handle)->names;
        return urid >= 1 && urid <= names.size() ? names[urid - 1].c_str() : nullptr;
    }
};

/** A lilv node the test owns. */
struct Node
{
    explicit Node (LilvNode* n) : node (n) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;

    LilvNode* node;
};

/** An atom sequence buffer, 64-bit aligned as the atom extension requires, for one atom port. */
struct AtomBuffer
{
    static constexpr std::size_t capacity = 16384;

    std::vector<std::uint64_t> storage = std::vector<std::uint64_t> (capacity / sizeof (std::uint64_t));

    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }

    /** An input port's empty sequence, before each block. */
    void makeEmptyInput (LV2_URID sequenceType)
    {
        sequence()->atom.size = sizeof (LV2_Atom_Sequence_Body);
        sequence()->atom.type = sequenceType;
        sequence()->body.unit = 0;
        sequence()->body.pad = 0;
    }

    /** An output port's space for the plug-in to write, before each block. */
    void makeOutputSpace (LV2_URID chunkType)
    {
        sequence()->atom.size = (std::uint32_t) (capacity - sizeof (LV2_Atom));
        sequence()->atom.type = chunkType;
    }
};
