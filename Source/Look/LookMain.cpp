// SarnikLook: makes one picture of one plugin's editor for the main program.

#include "Look/LookProgram.h"

int main (int argc, char** argv)
{
    // First: the message loop on this thread lives until main returns.
    juce::ScopedJuceInitialiser_GUI framework;
    return sarnik::runLookProgram (sarnik::commandLineArguments (argc, argv));
}
