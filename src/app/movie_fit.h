// Where the movie window goes in the view, and when a press on it is a click
// or a drag.
#pragma once

#include "win32/messages.h"
#include "win32/rect.h"
#include "win32/types.h"

// The movie window in `area` for the panel's aspect answer (0 4:3, 1 16:9):
// the largest rectangle of that ratio, centred, in integer steps that
// truncate (the area itself when its ratio is exact). false, leaving
// `fitted` alone, for any other answer.
bool bFitMovieRect(const RECT& area, int aspect, RECT* fitted);

// How far the pointer may move between press and release on the movie
// window, in each direction, for a click; beyond it the press drags.
inline constexpr int kMovieClickSlop = 2;
bool bIsMovieClick(const POINT& press, const POINT& release);
bool bIsMovieDrag(const POINT& press, const POINT& point);
