#pragma once

/** The editor's current scale (height / 421) and line width, shared by every control and look.

    The editor sets it right before each layout pass, and controls copy it only inside their bounds setters;
    painting uses the copy taken at layout. Two editors of different sizes therefore never paint with each
    other's scale. Message thread only. */
class GlobalHeight
{
public:
    static GlobalHeight& getInstance();

    /** Takes a new editor height in pixels. A height that is not finite or not positive is ignored. */
    void set (float const& height);

    float scale = 1.0f;
    float lineWidth = 1.0f;

private:
    GlobalHeight() = default;
};
