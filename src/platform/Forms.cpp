#include "platform/Forms.h"

#include "platform/Ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QEventLoop>
#include <QInputEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace forms {

namespace {

std::vector<Form*>& Collection()
{
    static std::vector<Form*> forms;
    return forms;
}

std::function<void()>& LastWindowHandler()
{
    static std::function<void()> handler = [] {
        MarkProgramEnding();
        QCoreApplication::quit();
    };
    return handler;
}

std::atomic<bool>& Ending()
{
    static std::atomic<bool> ending{false};
    return ending;
}

std::vector<QRect>& AvailableAreasStandIn()
{
    static std::vector<QRect> areas;
    return areas;
}

std::vector<QRect> WithoutEmptyAreas(std::vector<QRect> areas)
{
    areas.erase(std::remove_if(areas.begin(), areas.end(), [](const QRect& a) { return a.isEmpty(); }), areas.end());
    return areas;
}

// The margins of a window's frame as the platform reports them now: none
// before the window has a native window, and none while a window manager
// keeps it hidden (it takes the frame away then).
QMargins DecorationOf(const QWidget* window)
{
    const QWindow* native = window->windowHandle();
    return native && native->handle() ? native->frameMargins() : QMargins();
}

// What is known of the frame of a window the program places: the margins of
// the frame it wore when last seen shown and framed (kept while it is hidden,
// when the window manager takes the frame away: shown again, it gets the same
// frame and is placed by it), and where the program put the frame. While the
// window manager frames a window just shown, or moves it as the program asked,
// the window passes through places (its inside at the screen's corner, for
// one) that are nobody's move: the window stands where the program put it
// until the window manager has put it there, or has left it elsewhere for a
// moment; from then on a move is the user's.
class FrameRecord : public QObject {
public:
    static constexpr const char* kName = "frameRecord";

    static FrameRecord* Follow(QWidget* window)
    {
        if (FrameRecord* record = Find(window)) return record;
        auto* record = new FrameRecord(window);
        window->installEventFilter(record);
        return record;
    }

    static FrameRecord* Find(const QWidget* window)
    {
        return window->findChild<FrameRecord*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    }

    std::optional<QMargins> Margins() const { return margins_; }

    // Where the program put the frame, while that is where the window stands
    // for all but the window manager: the window is hidden, or not yet where
    // the window manager puts it.
    std::optional<QPoint> PlacedAndPending() const
    {
        if (!placed_ || (window_->isVisible() && confirmed_)) return std::nullopt;
        return placed_;
    }

    // The program puts the frame at `topLeft`.
    void Placed(const QPoint& topLeft)
    {
        placed_ = topLeft;
        ++placings_;
        confirmed_ = false;
        Check();
    }

    // How many times the program placed or moved the window so far.
    int Placings() const { return placings_; }

private:
    // How long the window manager may take to put a window where it will leave
    // it; one it leaves elsewhere stands there once that long has passed.
    static constexpr int kQuietMs = 250;

    explicit FrameRecord(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QLatin1String(kName));
        quiet_.setSingleShot(true);
        quiet_.setInterval(kQuietMs);
        connect(&quiet_, &QTimer::timeout, this, [this] {
            if (window_->isVisible()) confirmed_ = true;
        });
        Record();
    }

    QRect Observed() const { return window_->geometry().marginsAdded(margins_.value_or(QMargins())); }

    // Recorded at the hiding too: the platform still reports the frame then,
    // until the window manager's word that it took the frame away arrives.
    void Record()
    {
        if (const QMargins m = DecorationOf(window_); !m.isNull()) margins_ = m;
    }

    // Confirmed once the window stands, framed, where the program put it.
    void Check()
    {
        if (confirmed_ || !window_->isVisible()) return;
        if (!DecorationOf(window_).isNull() && Observed().topLeft() == placed_) {
            confirmed_ = true;
            quiet_.stop();
        } else {
            quiet_.start();
        }
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            Record();
            confirmed_ = !placed_;
            Check();
            break;
        case QEvent::Move:
            Record();
            // The program's own move comes straight, not from the window
            // system: it counts, wherever it goes.
            if (!event->spontaneous() && window_->isVisible()) {
                placed_ = Observed().topLeft();
                ++placings_;
            }
            Check();
            break;
        case QEvent::Resize:
            Record();
            Check();
            break;
        case QEvent::Hide:
            // Hidden, it stands where its frame stood.
            Record();
            if (confirmed_ || !placed_) placed_ = Observed().topLeft();
            confirmed_ = false;
            quiet_.stop();
            break;
        default:
            break;
        }
        return false;
    }

    QWidget* window_;
    std::optional<QMargins> margins_;
    std::optional<QPoint> placed_;
    int placings_ = 0;
    bool confirmed_ = false;
    QTimer quiet_;
};

// The window's own frame: the one it wears, or, while it is hidden, the one
// it wore when last shown; none when it has not been framed yet.
std::optional<QMargins> OwnDecoration(const QWidget* window)
{
    if (const QMargins own = DecorationOf(window); !own.isNull()) return own;
    const FrameRecord* record = FrameRecord::Find(window);
    return record ? record->Margins() : std::nullopt;
}

// The frame a window will wear: its own (as last shown, while hidden), else
// that of a shown window (the window manager dresses them alike), else none.
QMargins ExpectedDecoration(const QWidget* window)
{
    if (const std::optional<QMargins> own = OwnDecoration(window)) return *own;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || !w->isVisible() || w->windowFlags().testFlag(Qt::FramelessWindowHint)) continue;
        if (const QMargins m = DecorationOf(w); !m.isNull()) return m;
    }
    return {};
}

// Puts the top-left corner of a window's frame at `topLeft`, the window
// `client` large inside, given the margins of the frame it wears or will
// wear. A window that has no native window yet is moved by its frame, which
// the window manager then puts there. One that has is placed by its inside:
// Qt would place it by the margins it last saw, which are none once the
// window manager has taken a hidden window's frame away, and the window's
// inside would then stand where its frame belongs.
void PutFrameAt(QWidget* window, const QPoint& topLeft, const QSize& client, const QMargins& margins)
{
    FrameRecord* record = FrameRecord::Follow(window);
    if (QWindow* native = window->windowHandle(); native && native->handle()) {
        const QRect inside(topLeft + QPoint(margins.left(), margins.top()), client);
        window->setGeometry(inside);
        if (!window->isVisible()) {
            // A hidden window's native window takes the place only when
            // shown, and only where it differs: where it does not, Qt would
            // keep the way the window was placed before, and one first placed
            // by its frame would be shown with its frame where its inside is
            // asked to be. A step aside and back makes the placement by the
            // inside count.
            if (native->geometry() == inside) native->setGeometry(inside.translated(1, 0));
            native->setGeometry(inside);
        }
    } else {
        window->move(topLeft);
        if (client != window->size()) window->resize(client);
    }
    record->Placed(topLeft);
}

bool LiesWholeOnAScreen(const std::vector<QRect>& areas, const QRect& frame)
{
    return std::any_of(areas.begin(), areas.end(), [&](const QRect& area) { return area.contains(frame); });
}

qint64 OverlapOf(const QRect& area, const QRect& frame)
{
    const QRect common = area.intersected(frame);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// The square of the distance between the nearest points of two rectangles
// that do not overlap.
qint64 SquaredGapBetween(const QRect& area, const QRect& frame)
{
    const qint64 dx = std::max({0, area.left() - frame.right(), frame.left() - area.right()});
    const qint64 dy = std::max({0, area.top() - frame.bottom(), frame.top() - area.bottom()});
    return dx * dx + dy * dy;
}

// A window placed before it was ever framed was placed by a frame it could
// only guess; once the real frame is known (the window is shown and framed),
// it is placed again, once, by the same ask and the frame it got: the frames
// of windows differ (one that cannot be resized may lack the border at its
// bottom), and one that has none to go by is centred by its inside. Only the
// program's own move or resize between the placing and the showing changes
// that: the window is then kept on the screens where the program put it. The
// places a window passes through while the window manager frames it count
// for nothing.
class PlaceCheckOnceFramed : public QObject {
public:
    static constexpr const char* kName = "placeCheckOnceFramed";

    static void Watch(QWidget* window, const PlaceAsked& asked)
    {
        auto* check = window->findChild<PlaceCheckOnceFramed*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
        if (!check) {
            check = new PlaceCheckOnceFramed(window);
            window->installEventFilter(check);
        }
        // A later placement before the frame is known replaces the earlier.
        check->asked_ = asked;
        check->placed_ = QRect(window->pos(), window->size());
        check->shown_.reset();
        if (window->isVisible()) check->shown_ = check->placed_;
    }

    static void Drop(QWidget* window)
    {
        if (auto* check = window->findChild<PlaceCheckOnceFramed*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
            check->Done(window);
    }

private:
    explicit PlaceCheckOnceFramed(QWidget* window) : QObject(window) { setObjectName(QLatin1String(kName)); }

    void Done(QWidget* window)
    {
        window->removeEventFilter(this);
        setObjectName(QString());   // a placement before it is gone watches afresh
        deleteLater();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
        auto* window = static_cast<QWidget*>(watched);
        // Where the program meant the frame to be and how large the inside
        // when it showed the window: the show event comes before the window
        // goes to the window manager.
        if (type == QEvent::Show && !shown_) shown_ = QRect(window->pos(), window->size());
        if (!window->isVisible() || DecorationOf(window).isNull()) return false;
        Done(window);
        PlaceAsked asked = asked_;
        const QRect shown = shown_.value_or(placed_);
        const bool sized = !asked.smallest.isEmpty();
        if (shown.topLeft() != placed_.topLeft() || (sized && shown.size() != placed_.size()))
            asked = {shown.left(), shown.top(), {}, {}, {}, asked.smallest, {}};
        // Checked once the showing is over: a platform may first put the
        // window's inside where its frame was asked to be, then move it. A
        // placement or move by the program meanwhile has the last word.
        const FrameRecord* record = FrameRecord::Find(window);
        const int placings = record ? record->Placings() : 0;
        QTimer::singleShot(0, window, [window, asked, placings] {
            const FrameRecord* record = FrameRecord::Find(window);
            if ((record ? record->Placings() : 0) == placings) PlaceAgain(window, asked);
        });
        return false;
    }

    static void PlaceAgain(QWidget* window, PlaceAsked asked)
    {
        // A window closed, minimised or made to fill the screen meanwhile is
        // left as it is.
        const Qt::WindowStates left = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
        if (!window->isVisible() || (window->windowState() & left)) return;
        const QMargins margins = DecorationOf(window);
        const bool sized = !asked.smallest.isEmpty();
        if (asked.client.isEmpty() || !sized) asked.client = window->size();
        const QRect wanted = PlacedFrame(AvailableScreenAreas(), margins, asked);
        // Put there again also where the window stands there already: it
        // may have been moved there by the program itself.
        PutFrameAt(window, wanted.topLeft(), sized ? wanted.size().shrunkBy(margins) : window->size(), margins);
    }

    PlaceAsked asked_;
    QRect placed_;                  // the frame's top-left corner and the inside's size
    std::optional<QRect> shown_;    // the same as they were when shown
};

std::optional<int> PxIfAny(std::optional<double> twips)
{
    return twips ? std::optional<int>(Px(*twips)) : std::nullopt;
}

std::function<void()>& EndHandler()
{
    static std::function<void()> handler = ExitProgram;
    return handler;
}

}  // namespace

int Px(double twips) { return int(std::lround(twips / TwipsPerPixel)); }
double Tw(int pixels) { return double(pixels) * TwipsPerPixel; }

void PlaceTw(QWidget* w, double left, double top, double width, double height)
{
    int wd = Px(width);
    // One-line labels were drawn in a narrower face than ours; they grow
    // rather than lose their last characters.
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap())
        wd = std::max(wd, label->sizeHint().width());
    w->setGeometry(Px(left), Px(top), wd, Px(height));
}

std::vector<QRect> AvailableScreenAreas()
{
    if (!AvailableAreasStandIn().empty()) return AvailableAreasStandIn();
    std::vector<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) areas.push_back(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) areas.push_back(screen->availableGeometry());
    areas = WithoutEmptyAreas(std::move(areas));
    if (areas.empty()) areas.push_back(QRect(0, 0, 1024, 768));
    return areas;
}

QRect AvailableScreenArea() { return AvailableScreenAreas().front(); }

std::vector<QRect> SetAvailableScreenAreas(std::vector<QRect> areas)
{
    return std::exchange(AvailableAreasStandIn(), WithoutEmptyAreas(std::move(areas)));
}

void SetAvailableScreenArea(const QRect& area) { SetAvailableScreenAreas({area}); }

QRect HoldingScreenArea(const std::vector<QRect>& areas, const QRect& frame)
{
    for (const QRect& area : areas)
        if (area.contains(frame)) return area;
    const QRect* holding = nullptr;
    qint64 most = 0;
    for (const QRect& area : areas) {
        if (const qint64 overlap = OverlapOf(area, frame); overlap > most) {
            most = overlap;
            holding = &area;
        }
    }
    if (holding) return *holding;
    qint64 nearest = 0;
    for (const QRect& area : areas) {
        if (const qint64 gap = SquaredGapBetween(area, frame); !holding || gap < nearest) {
            nearest = gap;
            holding = &area;
        }
    }
    return holding ? *holding : QRect();
}

QPoint KeptWithin(const QRect& area, const QSize& frameSize, const QPoint& topLeft)
{
    return {std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - frameSize.width())),
            std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frameSize.height()))};
}

QPoint KeptOnScreens(const std::vector<QRect>& areas, const QRect& frame)
{
    if (areas.empty() || LiesWholeOnAScreen(areas, frame)) return frame.topLeft();
    return KeptWithin(HoldingScreenArea(areas, frame), frame.size(), frame.topLeft());
}

QRect SizedAndKeptOnScreens(const std::vector<QRect>& areas, const QRect& frame, const QSize& smallest)
{
    const QRect grown(frame.topLeft(), frame.size().expandedTo(smallest));
    if (areas.empty() || LiesWholeOnAScreen(areas, grown)) return grown;
    const QRect area = HoldingScreenArea(areas, grown);
    const QSize size = grown.size().boundedTo(area.size()).expandedTo(smallest);
    return {KeptWithin(area, size, grown.topLeft()), size};
}

QRect FrameOf(const QWidget* window)
{
    if (!window) return {};
    const QRect observed = window->geometry().marginsAdded(OwnDecoration(window).value_or(QMargins()));
    const FrameRecord* record = FrameRecord::Find(window);
    const std::optional<QPoint> placed = record ? record->PlacedAndPending() : std::nullopt;
    return placed ? QRect(*placed, observed.size()) : observed;
}

QRect ScreenAreaOf(const QWidget* window)
{
    if (!window) return AvailableScreenArea();
    return HoldingScreenArea(AvailableScreenAreas(), FrameOf(window));
}

QRect PlacedFrame(const std::vector<QRect>& areas, const QMargins& margins, const PlaceAsked& asked)
{
    const bool sized = !asked.smallest.isEmpty();
    const QSize smallest = asked.smallest.grownBy(margins);
    QSize size = asked.client.grownBy(margins);
    if (sized) size = size.expandedTo(smallest);
    const QSize centred = asked.centredClient.isEmpty() ? size : asked.centredClient.grownBy(margins);
    const QRect& over = asked.centreOver;
    const QPoint topLeft(asked.left ? *asked.left : over.center().x() - (centred.width() - 1) / 2,
                         asked.top ? *asked.top : over.center().y() - (centred.height() - 1) / 2);
    const std::vector<QRect> within = asked.keepIn.isEmpty() ? areas : std::vector<QRect>{asked.keepIn};
    if (sized) return SizedAndKeptOnScreens(within, {topLeft, size}, smallest);
    return {KeptOnScreens(within, {topLeft, size}), size};
}

void Place(QWidget* window, PlaceAsked asked)
{
    if (!window) return;
    if (asked.client.isEmpty()) asked.client = window->size();
    const bool framedBefore = OwnDecoration(window).has_value();
    const QMargins margins = ExpectedDecoration(window);
    const QRect frame = PlacedFrame(AvailableScreenAreas(), margins, asked);
    PutFrameAt(window, frame.topLeft(), asked.smallest.isEmpty() ? window->size() : frame.size().shrunkBy(margins),
               margins);
    // A window framed before wears the same frame again: a check that an
    // earlier placement left waiting is not wanted.
    if (framedBefore)
        PlaceCheckOnceFramed::Drop(window);
    else
        PlaceCheckOnceFramed::Watch(window, asked);
}

QSize ExpectedFrameSize(const QWidget* window) { return window->size().grownBy(ExpectedDecoration(window)); }

void MoveWithinScreenOf(QWidget* window, QPoint topLeft, const QRect& other)
{
    PlaceAsked asked;
    asked.left = topLeft.x();
    asked.top = topLeft.y();
    asked.keepIn = HoldingScreenArea(AvailableScreenAreas(), other);
    Place(window, asked);
}

void CentreWithin(QWidget* window, const QRect& centreOver, const QRect& keepIn)
{
    PlaceAsked asked;
    asked.centreOver = centreOver;
    asked.keepIn = keepIn;
    Place(window, asked);
}

Form::Form(const QString& name, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
}

Form::~Form()
{
    auto& c = Collection();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    if (modalLoop_) modalLoop_->quit();
}

void Form::Load()
{
    if (loaded_) return;
    loaded_ = true;
    Collection().push_back(this);
    Form_Load();
}

void Form::Show()
{
    Load();
    if (!loaded_) return;   // the load handler unloaded the window again
    show();
    raise();
    activateWindow();
}

void Form::ShowModal()
{
    Load();
    if (!loaded_) return;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (loaded_) loop.exec();
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

bool Form::Unload() { return RunUnload(UnloadFromCode); }

bool Form::RunUnload(int mode)
{
    if (!loaded_ || unloading_) return true;
    unloading_ = true;
    bool cancel = false;
    Form_QueryUnload(cancel, mode);
    if (!cancel && loaded_) Form_Unload(cancel);
    unloading_ = false;
    if (cancel) return false;
    if (!loaded_) return true;  // unloaded from inside its own handlers
    loaded_ = false;
    hide();
    auto& c = Collection();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    if (modalLoop_) modalLoop_->quit();
    if (c.empty()) {
        auto handler = LastWindowHandler();
        if (handler) handler();
    }
    return true;
}

void Form::closeEvent(QCloseEvent* event)
{
    // The close box: the window decides through its unload question.
    if (!loaded_) {
        event->accept();
        return;
    }
    if (RunUnload(UnloadFromCloseBox))
        event->accept();
    else
        event->ignore();
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Form_Activate();
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

double Form::LeftTw() const { return Tw(FrameOf(this).x()); }
double Form::TopTw() const { return Tw(FrameOf(this).y()); }
double Form::WidthTw() const { return Tw(FrameOf(this).width()); }
double Form::HeightTw() const { return Tw(FrameOf(this).height()); }

void Form::MoveTw(double left, double top) { PutFrameAt(this, {Px(left), Px(top)}, size(), ExpectedDecoration(this)); }

void Form::MoveOnScreenTw(std::optional<double> left, std::optional<double> top, const QRect& area)
{
    PlaceAsked asked;
    asked.left = PxIfAny(left);
    asked.top = PxIfAny(top);
    asked.centreOver = area;
    Place(this, asked);
}

void Form::SetClientSizeTw(double width, double height) { resize(Px(width), Px(height)); }

void Form::PlaceOnScreenTw(std::optional<double> left, std::optional<double> top, std::optional<double> width,
                           std::optional<double> height, const QRect& area)
{
    constexpr int kSmallestSide = 200;
    PlaceAsked asked;
    asked.left = PxIfAny(left);
    asked.top = PxIfAny(top);
    asked.centreOver = area;
    asked.centredClient = size();
    asked.client = QSize(width ? Px(*width) : area.width(), height ? Px(*height) : area.height());
    asked.smallest = QSize(kSmallestSide, kSmallestSide);
    Place(this, asked);
}

void Form::SetEnabledState(bool enabled) { setEnabled(enabled); }

void Form::SetBusyPointer(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

const std::vector<Form*>& LoadedForms() { return Collection(); }

Form* FindLoadedForm(const QString& name)
{
    for (Form* f : Collection())
        if (f->objectName() == name) return f;
    return nullptr;
}

namespace {

// Unloads the loaded windows newest first, but the one named `kept` (none
// when empty); a window that leaves the collection does not shift the ones
// still to be visited because we walk a copy.
void UnloadFormsBut(QLatin1String kept)
{
    std::vector<Form*> snapshot = Collection();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        Form* f = *it;
        auto& c = Collection();
        if (std::find(c.begin(), c.end(), f) == c.end()) continue;
        if (!kept.isEmpty() && f->objectName() == kept) continue;
        try {
            f->Unload();
        } catch (...) {
        }
    }
}

}  // namespace

void UnloadOtherForms() { UnloadFormsBut(QLatin1String("frmMainmenu")); }

void UnloadAllForms() { UnloadFormsBut(QLatin1String()); }

void SetTopMost(QWidget* window, int insertAfter)
{
    if (!window) return;
    if (insertAfter != kTopMost && insertAfter != kNotTopMost) return;
    window = window->window();
    const bool top = insertAfter == kTopMost;
    // The widget's own flag is only recorded: setting it through the widget
    // would destroy and re-create the native window, which then flickers,
    // loses its identity and is shown even when it was hidden. The native
    // window, when there is one, changes its state in place.
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, top);
    window->overrideWindowFlags(flags);
    if (QWindow* native = window->windowHandle()) native->setFlag(Qt::WindowStaysOnTopHint, top);
    // Entering or leaving the band, a shown window comes to the front of it.
    if (window->isVisible()) window->raise();
}

std::function<void()> SetLastWindowHandler(std::function<void()> handler)
{
    return std::exchange(LastWindowHandler(), std::move(handler));
}

std::function<void()> GetLastWindowHandler() { return LastWindowHandler(); }

void EndProgram()
{
    auto handler = EndHandler();
    if (handler) handler();
}

std::function<void()> SetEndProgramHandler(std::function<void()> handler)
{
    return std::exchange(EndHandler(), std::move(handler));
}

void ExitProgram()
{
    MarkProgramEnding();
    QCoreApplication::exit(0);
    std::exit(0);
}

bool ProgramEnding() { return Ending(); }
void MarkProgramEnding() { Ending() = true; }

void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

namespace {

// Drops what the user does to any window but one, while it is installed.
class InputOnlyTo : public QObject {
public:
    explicit InputOnlyTo(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~InputOnlyTo() override { qApp->removeEventFilter(this); }
    InputOnlyTo(const InputOnlyTo&) = delete;
    InputOnlyTo& operator=(const InputOnlyTo&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!event->spontaneous() || !IsUserInput(event) || WithinWindow(receiver)) return false;
        event->ignore();   // a close refused, not one carried out
        return true;
    }

private:
    static bool IsUserInput(const QEvent* event)
    {
        if (dynamic_cast<const QInputEvent*>(event)) return true;   // keys, mouse, wheel, touch, context menu
        switch (event->type()) {
        case QEvent::Close:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

    // The receiver is the window, one of its controls, or an object of
    // theirs (a shortcut, the window system's window under it).
    bool WithinWindow(const QObject* receiver) const
    {
        for (const QObject* o = receiver; o; o = o->parent()) {
            if (const auto* widget = qobject_cast<const QWidget*>(o)) return window_ && widget->window() == window_;
            if (const auto* handle = qobject_cast<const QWindow*>(o)) return window_ && handle == window_->windowHandle();
        }
        return false;
    }

    QPointer<QWidget> window_;
};

}  // namespace

void DoEventsFor(QWidget* window)
{
    const InputOnlyTo only(window);
    DoEvents();
}

void ShowWaitForHeldFile(bool held)
{
    // Whether the hourglass the wait put up is to go when it ends.
    static bool shownByWait = false;
    if (!held) {
        if (shownByWait) ui::Current().SetBusy(false);
        shownByWait = false;
        return;
    }
    if (!ui::Current().Busy()) {
        ui::Current().SetBusy(true);
        shownByWait = true;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void EndBusyPointers()
{
    ui::Current().SetBusy(false);
    for (Form* f : Collection()) f->SetBusyPointer(false);
}

}  // namespace forms
