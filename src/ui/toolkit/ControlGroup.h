#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// Controls of one kind that share a name and are told apart by an index. A
// member's objectName is the group's name, an underscore and its index
// (cmdcod_2), so Designer files name them and code finds them.
inline QString groupMemberName(const QString& group, int index)
{
    return group + u'_' + QString::number(index);
}

// The members of `group` under `root`, at their indexes; a missing index is null.
template <typename T> QList<T*> groupMembers(const QWidget* root, const QString& group)
{
    QList<T*> members;
    const QString prefix = group + u'_';
    for (T* child : root->findChildren<T*>()) {
        const QString name = child->objectName();
        if (!name.startsWith(prefix)) {
            continue;
        }
        bool ok = false;
        const int index = name.mid(prefix.size()).toInt(&ok);
        if (!ok || index < 0 || index > 4096) {
            continue;
        }
        if (members.size() <= index) {
            members.resize(index + 1, nullptr);
        }
        members[index] = child;
    }
    return members;
}

// Connects `signal` of every member to `handler`, which receives the index.
template <typename T, typename Signal, typename Receiver, typename Handler>
void connectGroup(const QList<T*>& members, Signal signal, Receiver* receiver, Handler handler)
{
    for (int i = 0; i < members.size(); ++i) {
        if (members[i]) {
            QObject::connect(members[i], signal, receiver,
                             [receiver, handler, i] { (receiver->*handler)(i); });
        }
    }
}
