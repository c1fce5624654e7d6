// The section-type picture window: the six section types with the names of
// their dimensions P1 to P5.
#pragma once

#include "platform/Forms.h"

#include <QPixmap>
#include <QPointF>
#include <QString>

#include <vector>

class frm部材形状図 : public forms::Form {
public:
    frm部材形状図();

protected:
    void Form_Load() override;
};

// The lines a section type's picture names, in its pixels (y downwards).
struct SectionPictureLine {
    QString name;
    QPointF from, to;
};
struct SectionPictureParts {
    std::vector<SectionPictureLine> axes;         // dashed, through the centre: the member's z and y
    std::vector<SectionPictureLine> dimensions;   // arrow heads at both ends
    std::vector<SectionPictureLine> leaders;      // from a spot on the section to its name
};
// Nothing for a type other than 1 to 6.
SectionPictureParts SectionPictureLines(int type);

// The picture of section type 1 to 6 (95 by 95 pixels).
QPixmap SectionTypePicture(int type);
