// What assistive technology sees of the option fields beyond Qt's own:
//  - an UpDown is a spin button named as its partner edit is (by the label
//    tied to that edit), with its position as value, its range and its
//    increment as step; a reader can set it as it can set a spin box;
//  - a combo box that a label names (QLabel::setBuddy or an accessible name)
//    carries that name, with its current text as value, where Qt on Linux
//    would name it by its current text.
#pragma once

// Makes those interfaces come from here (once per program; later calls do
// nothing).
void InstallFieldAccessibility();
