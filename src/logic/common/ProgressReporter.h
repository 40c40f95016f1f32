#pragma once

#include <QString>

// The progress of a long piece of work that the user may stop: a progress dialog in the program,
// a script in tests. Work calls it from the thread that shows windows.
class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;

    // Step `step` (from 0) is under way; `text` says what it does.
    virtual void setStep(int step, const QString& text) = 0;
    // Lets pending window events run and tells whether the user has asked to stop.
    virtual bool stopRequested() = 0;
};

// Progress that shows nothing and is never stopped.
class SilentProgress final : public ProgressReporter {
public:
    void setStep(int, const QString&) override {}
    bool stopRequested() override { return false; }
};
