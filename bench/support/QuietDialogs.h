#pragma once

#include "common/DialogService.h"

// Benchmarks show no boxes: every box is answered OK at once.
class QuietDialogs final : public DialogService
{
public:
    Answer msgBox(const QString&, Buttons, Icon, const QString&) override { return Answer::Ok; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};
