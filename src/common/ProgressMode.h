#pragma once

// How a line reaches the progress window: it replaces what the window shows, or
// it is added below it. An empty text hides the window whatever the mode.
enum class ProgressMode
{
    Replace,
    Add
};
