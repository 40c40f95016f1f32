#pragma once

#include <algorithm>

// Where the controls of the answer text window stand for a given window size, in twips. The text
// box fills the window from its top left corner; OK and Cancel stand at the bottom right, OK to
// the left, 70 twips apart.
//
// The measures count from the window's outer size, frame included. Desktops draw frames of very
// different sizes, so the outer size is taken as the client area plus the frame the measures were
// made for; the controls then stand alike on every desktop and never slip under the frame.
struct AnswerTextLayout {
    int textWidth = 0;
    int textHeight = 0;
    int buttonsTop = 0;
    int okLeft = 0;
    int cancelLeft = 0;

    friend bool operator==(const AnswerTextLayout&, const AnswerTextLayout&) = default;
};

// The frame the measures were made for: how much wider and taller the window is than its client
// area.
inline constexpr int answerTextFrameWidth = 120;
inline constexpr int answerTextFrameHeight = 405;

// The window's size when it opens.
inline constexpr int answerTextDesignWidth = 8865;
inline constexpr int answerTextDesignHeight = 3000;

// The least outer size: both buttons and one line of text stay whole. A smaller window lays its
// controls out as at this size.
inline constexpr int answerTextLeastWidth = 2880;
inline constexpr int answerTextLeastHeight = 1440;

inline constexpr int answerTextButtonWidth = 1250;
inline constexpr int answerTextButtonHeight = 400;

inline AnswerTextLayout answerTextLayout(int outerWidth, int outerHeight)
{
    const int width = std::max(outerWidth, answerTextLeastWidth);
    const int height = std::max(outerHeight, answerTextLeastHeight);
    return {width - 125, height - 990, height - 885, width - 2745, width - 1425};
}
