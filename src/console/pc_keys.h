/*
 * Names the numbers that key handling compares against, in two sets that overlap. Plain keys carry
 * their ASCII code; extended keys have ASCII 0 and are told apart by scan code alone. A bare
 * number is therefore ambiguous: 15 is both kCtrlO and kShiftTab, so the ASCII value has to be
 * looked at first.
 */
#pragma once
// PC key codes the program reacts to: ASCII codes and the scan codes of extended keys.

namespace console::keys {

inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kSpace = 32;
inline constexpr int kCtrlBackspace = 127;
// Each Ctrl+letter code is the letter's place in the alphabet: C is 3, Y is 25.
inline constexpr int kCtrlC = 3;
inline constexpr int kCtrlD = 4;
inline constexpr int kCtrlE = 5;
inline constexpr int kCtrlO = 15;
inline constexpr int kCtrlR = 18;
inline constexpr int kCtrlS = 19;
inline constexpr int kCtrlX = 24;
inline constexpr int kCtrlY = 25;

// Scan codes of extended keys (ASCII 0).
inline constexpr int kShiftTab = 15;
inline constexpr int kAltT = 20;
inline constexpr int kAltA = 30;
inline constexpr int kAltL = 38;
inline constexpr int kAltM = 50;
inline constexpr int kF1 = 59;
inline constexpr int kF2 = 60;
inline constexpr int kF3 = 61;
inline constexpr int kF9 = 67;
inline constexpr int kF10 = 68;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
inline constexpr int kIns = 82;
inline constexpr int kDel = 83;
inline constexpr int kAltF7 = 110;
inline constexpr int kAltF10 = 113;
inline constexpr int kCtrlEnd = 117;

}  // namespace console::keys
