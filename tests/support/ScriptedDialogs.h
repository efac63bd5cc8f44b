#pragma once
// Scripted answers for the message boxes and modal windows of the framework, so no test waits on a
// modal window. Include only from tests that link the foundation layer.
#include "application/kwDialogUtils.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace talvex::test {

// Answers boxes in order from a script: a modal result, or a key. A box without a scripted answer fails
// the test and is answered as Escape would.
class ScriptedMessageBoxes
{
public:
    static constexpr int Enter = -1;
    static constexpr int Escape = -2;
    static constexpr int WindowFrame = -3;

    explicit ScriptedMessageBoxes(std::initializer_list<int> answers = {}) : FState(std::make_shared<State>())
    {
        FState->Answers.assign(answers.begin(), answers.end());
        FPrevious = S_SetMessageBoxService(std::make_unique<Service>(FState));
    }
    ~ScriptedMessageBoxes() { S_SetMessageBoxService(std::move(FPrevious)); }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void Answer(int a) { FState->Answers.push_back(a); }
    const std::vector<TMessageBoxRequestKW>& Shown() const { return FState->Shown; }
    // Runs inside each box before it answers (to look at what stands on the screen beside it).
    void WhileShown(std::function<void(const TMessageBoxRequestKW&)> f) { FState->WhileShown = std::move(f); }

private:
    struct State
    {
        std::deque<int> Answers;
        std::vector<TMessageBoxRequestKW> Shown;
        std::function<void(const TMessageBoxRequestKW&)> WhileShown;
    };
    class Service : public TMessageBoxServiceKW
    {
    public:
        explicit Service(std::shared_ptr<State> s) : FState(std::move(s)) {}
        int Show(const TMessageBoxRequestKW& r) override
        {
            FState->Shown.push_back(r);
            if (FState->WhileShown)
                FState->WhileShown(r);
            if (FState->Answers.empty()) {
                ADD_FAILURE() << "unexpected message box: " << r.Text.toStdString();
                return r.EscapeButton;
            }
            const int a = FState->Answers.front();
            FState->Answers.pop_front();
            if (a == Enter)
                return r.DefaultButton;
            if (a == Escape || a == WindowFrame)
                return r.EscapeButton;
            EXPECT_TRUE(r.Buttons.contains(a)) << "the box has no button " << a;
            return a;
        }

    private:
        std::shared_ptr<State> FState;
    };

    std::shared_ptr<State> FState;
    std::unique_ptr<TMessageBoxServiceKW> FPrevious;
};

// Runs Runner instead of every modal loop while it lives.
class ScriptedModal
{
public:
    explicit ScriptedModal(TModalRunnerKW runner) : FPrevious(S_SetModalRunner(std::move(runner))) {}
    ~ScriptedModal() { S_SetModalRunner(std::move(FPrevious)); }
    ScriptedModal(const ScriptedModal&) = delete;
    ScriptedModal& operator=(const ScriptedModal&) = delete;

private:
    TModalRunnerKW FPrevious;
};

// Answers file and folder dialogs in order from a script: a chosen path, or nothing for a cancel. WhileOpen
// runs inside each dialog before it answers (to move its selection through the request's hooks). A dialog
// without a scripted answer fails the test and is cancelled.
class ScriptedFileDialogs
{
public:
    using Answer = std::optional<QString>;

    explicit ScriptedFileDialogs(std::initializer_list<Answer> answers = {}) : FState(std::make_shared<State>())
    {
        FState->Answers.assign(answers.begin(), answers.end());
        FPrevious = S_SetFileDialogRunner([s = FState](const TFileDialogRequestKW& r) -> Answer {
            s->Shown.push_back(r);
            if (s->WhileOpen)
                s->WhileOpen(r);
            if (s->Answers.empty()) {
                ADD_FAILURE() << "unexpected file dialog: " << r.Title.toStdString();
                return std::nullopt;
            }
            const Answer a = s->Answers.front();
            s->Answers.pop_front();
            return a;
        });
    }
    ~ScriptedFileDialogs() { S_SetFileDialogRunner(std::move(FPrevious)); }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    void WhileOpen(std::function<void(const TFileDialogRequestKW&)> f) { FState->WhileOpen = std::move(f); }
    // The requests as shown; their hooks are only valid while the dialog was open.
    const std::vector<TFileDialogRequestKW>& Shown() const { return FState->Shown; }

private:
    struct State
    {
        std::deque<Answer> Answers;
        std::vector<TFileDialogRequestKW> Shown;
        std::function<void(const TFileDialogRequestKW&)> WhileOpen;
    };
    std::shared_ptr<State> FState;
    TFileDialogRunnerKW FPrevious;
};

} // namespace talvex::test
