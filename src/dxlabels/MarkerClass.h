#pragma once

#include <QString>

// One DX label as the receiver sends it.
struct MarkerClass {
    qint64 gid = 0;
    double freq = 0.0;
    qint64 low_cut = 0;
    qint64 offset = 0;
    qint64 high_cut = 0;
    QString markerText;
    QString markerNotes;
    qint64 flags = 0;
    QString params;
    qint64 timestamp = 0;
    qint64 tag = 0;
    qint64 mode = 0;
    qint64 type = 0;
};
