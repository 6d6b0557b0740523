#pragma once

#include <QList>

class QLabel;

// Labels that stand for their check boxes' captions: a click on such a label
// works its buddy, as a click on the box's own caption would.
void clickThroughToBuddies(const QList<QLabel*>& labels);
