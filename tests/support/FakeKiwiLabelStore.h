#pragma once

#include "dxlabels/MarkerClass.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The DX labels a fake receiver holds, changed by the editor's commands the
// way a receiver changes them.
class FakeKiwiLabelStore
{
public:
    // A label as the receiver keeps it: the record the editor reads.
    using Label = MarkerClass;

    QList<Label> labels;
    qint64 nextGid = 100;

    Label &add(double freq, const QString &name, qint64 flags = 0);
    const Label *find(qint64 gid) const;

    // "SET DX_UPD g=... f=... lo=... hi=... o=... m=... i=...x n=...x p=...x"
    // or "SET DX_UPD g=... f=-1"; false when the command is not understood.
    bool applyUpdate(const QString &command);

    // The body of the label message for "SET MARKER min=.. max=..": a header
    // object first, then one object per label within the range.
    QByteArray labelMessage(const QString &markerCommand) const;

private:
    static std::optional<QString> field(const QString &command, const QString &key);
    static QString decodeValue(const QString &value);
};
