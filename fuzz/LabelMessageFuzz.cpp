#include "FuzzSupport.h"
#include "dxlabels/DxLabelRows.h"

// The body of a "mkr=" message: one character per byte, as it arrives.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList modes = DxLabelRows::modeNames();
    static const QStringList types = DxLabelRows::typeNames();
    const QString text = QString::fromLatin1(FuzzSupport::bytes(data, size));
    const DxLabelRows::ParsedLabels labels = DxLabelRows::parse(text, modes, types);
    for (const QStringList &row : labels.rows) {
        if (row.size() > DxLabelRows::Freq)
            DxLabelRows::compareCells(DxLabelRows::Freq, row[DxLabelRows::Freq], row[DxLabelRows::Freq]);
    }
    return 0;
}
