// Times a full repaint of the editor at its largest size (1420 x 842) in the software renderer: what a host
// asks for when the window opens, is uncovered or is resized. Prints microseconds per repaint.

#include "editor/ZanOrvoAudioProcessorEditor.h"
#include "engine/ZanOrvoAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
void editorFullRepaint (benchmark::State& state)
{
    ZanOrvoAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setSize (1420, 842);

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }

    processor.editorBeingDeleted (editor.get());
}
} // namespace

BENCHMARK (editorFullRepaint)->Unit (benchmark::kMicrosecond);
