// The legend of the load types: one picture per type with the meaning and
// unit of P1..P7 in the model's unit system.
#pragma once

#include "platform/Forms.h"

#include <QLabel>
#include <QPointF>
#include <QPolygonF>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QScrollArea;

// Lines of a legend text `width` character cells wide, broken at the blanks
// between its items (and between words only where an item is too long).
QStringList WrapLegendText(const QString& text, int width);
constexpr int kLegendCells = 16;

// A legend label: its text as set, drawn in lines of kLegendCells cells.
class LegendLabel : public QLabel {
public:
    explicit LegendLabel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What each legend picture shows, as data: the pictures are drawn from it,
// and the tests put it beside the analysis. A picture is drawn in a space of
// 100 x 100 units, y downwards.
namespace legend {

// Directions in a picture's own axes (a, b, c), right-handed. Panel 1 shows
// the global axes: a = X (to the right), b = Y (oblique, into the page),
// c = Z (up). The member panels show a member from its i end (left) to its
// j end (right): a = the member's x axis, b = the member axis across it that
// the load's direction names (y or z), drawn up, c = a × b, towards the viewer.
using Vec3 = std::array<double, 3>;

enum class Kind { Force, Moment };
// Where a force or moment acts: on the loaded node, on the member's i or
// j end (as a load on the node there), or on the span.
enum class Acts { Node, IEnd, JEnd, Span };

struct Action {
    int parameter = 0;       // P1..P7
    Kind kind = Kind::Force;
    Acts acts = Acts::Node;
    Vec3 direction{};        // a force: where the arrow points; a moment: its axis, turning right-handed about it
    QPointF at;              // a force: the arrow's tip; a moment: the centre of its arc
    double size = 0;         // a force: the arrow's length; a moment: the arc's radius
    double startDeg = 45;    // a moment: where its arc of 270° starts, in degrees from the picture axis after its own
    QPointF label;           // the centre of its label "Pn"; (0, 0): none
    bool positiveAlong = true;   // a positive value acts the way the arrow points (else against it)
    bool dashed = false;
};

// A distance that one parameter gives along the member, from the picture's
// x `from` to `to` on a dimension line at height `y`. Parameter 0 marks an
// unlabelled step, an equal part of the member.
struct Dimension {
    int parameter = 0;
    double from = 0, to = 0, y = 0;
};

// A corner of a distributed load's outline: at the picture's x on the
// member, drawn at height `top`, of the intensity of `parameter` (0: none).
struct LoadCorner {
    double x = 0, top = 0;
    int parameter = 0;
};

struct DistributedLoad {
    std::vector<LoadCorner> outline;   // left to right
    int arrows = 0;                    // arrows hanging from it
    Vec3 direction{};                  // where they point
    bool positiveAlong = true;
};

struct Label {
    QString text;
    QPointF at;
    bool ofLoad = true;   // in the colour of the loads, else of the drawing
};

struct Panel {
    bool globalAxes = false;       // panel 1: the global axes; otherwise a member
    double memberY = 0, memberLeft = 10, memberRight = 90;
    std::vector<Action> actions;
    std::optional<DistributedLoad> load;
    std::vector<Dimension> dimensions;
    std::vector<Label> labels;     // further labels
};

// The panel of legend picture 1..10.
const Panel& PanelOf(int panel);

// Where a direction of the picture's axes points on the page.
QPointF OnPage(const Panel& panel, const Vec3& direction);

// A moment as drawn: its arc, and the head at the arc's end.
struct MomentShape {
    QPolygonF arc;
    QPolygonF head;   // tip first
};
MomentShape MomentOf(const Panel& panel, const Action& moment);

}  // namespace legend

// The diagram of one load type (1..10, panel order), drawn to its size.
class LoadTypePicture : public QWidget {
public:
    LoadTypePicture(int panel, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int panel_;
};

class frm荷重形状図 : public forms::Form {
public:
    frm荷重形状図();

    QScrollArea* VSViewPort1 = nullptr;
    std::array<LoadTypePicture*, 10> Pictures{};
    std::array<QLabel*, 10> Legends{};   // lbl_01 .. lbl_10

    // The legend texts of a panel (1..10) in either unit system.
    static QString LegendText(int panel, bool si);

protected:
    void Form_Load() override;
};
