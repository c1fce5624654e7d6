// The pictures of the load type legend: how their moments are drawn.
#include "loads/LoadTypeLegend.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

double Dot(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }
double Cross(QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); }
QPointF Unit(QPointF v) { return v / std::hypot(v.x(), v.y()); }

// Every moment's head sits at the end of its arc and points the way the arc
// runs there; the arc turns about its axis right-handed as the page shows it:
// counterclockwise where the axis points at the viewer.
TEST(LoadTypeLegend, EveryMomentHeadEndsItsArcPointingAlongIt)
{
    int moments = 0;
    for (int p = 1; p <= 10; ++p) {
        const legend::Panel& panel = legend::PanelOf(p);
        // The direction of the picture's axes that the page shows as a point,
        // turned towards the viewer (the page's y runs downwards).
        QPointF page[3];
        for (size_t k = 0; k < 3; ++k) {
            legend::Vec3 e{};
            e[k] = 1;
            page[k] = legend::OnPage(panel, e);
        }
        const legend::Vec3 row1{page[0].x(), page[1].x(), page[2].x()}, row2{page[0].y(), page[1].y(), page[2].y()};
        const legend::Vec3 towardsViewer{-(row1[1] * row2[2] - row1[2] * row2[1]), -(row1[2] * row2[0] - row1[0] * row2[2]),
                                         -(row1[0] * row2[1] - row1[1] * row2[0])};
        for (const legend::Action& a : panel.actions) {
            if (a.kind != legend::Kind::Moment) continue;
            ++moments;
            SCOPED_TRACE(QStringLiteral("panel %1, P%2").arg(p).arg(a.parameter).toStdString());
            const legend::MomentShape m = legend::MomentOf(panel, a);
            ASSERT_GE(m.arc.size(), 3);
            ASSERT_EQ(m.head.size(), 3);
            const QPointF end = m.arc.back();
            EXPECT_LT(std::hypot(m.head[0].x() - end.x(), m.head[0].y() - end.y()), 1e-9);
            const QPointF headWay = Unit(m.head[0] - (m.head[1] + m.head[2]) / 2);
            const QPointF arcWay = Unit(end - m.arc[m.arc.size() - 2]);
            EXPECT_GT(Dot(headWay, arcWay), 0.95);

            double turning = 0;   // positive: counterclockwise as seen
            for (qsizetype i = 0; i + 1 < m.arc.size(); ++i) turning -= Cross(m.arc[i] - a.at, m.arc[i + 1] - a.at);
            const double facing = a.direction[0] * towardsViewer[0] + a.direction[1] * towardsViewer[1] +
                                  a.direction[2] * towardsViewer[2];
            ASSERT_NE(facing, 0.0) << "an axis seen edge on";
            EXPECT_EQ(turning > 0, facing > 0);
        }
    }
    EXPECT_EQ(moments, 3 + 2 + 3);   // panels 1, 2 and 9
}

}  // namespace
