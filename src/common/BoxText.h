#pragma once

#include "common/DialogService.h"

#include <QString>

// The fixed title, text (lines split by CR or LF) and icon of one of the
// program's message boxes.
struct BoxText
{
    QString title;
    QString text;
    DialogService::Icon icon = DialogService::Icon::None;

    bool operator==(const BoxText&) const = default;
};

inline DialogService::Answer showBox(DialogService& dialogs, const BoxText& box,
                                     DialogService::Buttons buttons = DialogService::Buttons::Ok)
{
    return dialogs.msgBox(box.text, buttons, box.icon, box.title);
}
