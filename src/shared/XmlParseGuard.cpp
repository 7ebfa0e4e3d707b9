#include "XmlParseGuard.h"

bool isSafeForXmlParser (const juce::String& xmlText, int markupLimit)
{
    int openings = 0;

    for (auto p = xmlText.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '<')
            continue;

        const auto next = p[1];

        if (next == '/')
            continue;

        if (next == '!' && p[2] != '-' && p[2] != '[')
            return false; // <!DOCTYPE, <!ENTITY and the like; comments and CDATA sections are allowed

        if (++openings > markupLimit)
            return false;
    }

    return true;
}
