// Lock-key indicators of the status bar.
#include "app/lock_indicators.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

#if __has_include(<X11/XKBlib.h>)
#include <X11/XKBlib.h>
#define VELMORA_HAVE_XKB 1
#endif

// Built without XKB, this reports the state as unknown and leaves the caller's value untouched.
bool CLockIndicators::ReadLockState(unsigned& state) {
#ifdef VELMORA_HAVE_XKB
    // If there is no application object or no X11 display (for example on another platform), the
    // result is false and Update shows every pane unlit.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    Display* display = x11->display();
    unsigned indicators = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success)
        return false;
    // The indicators by name: their bit positions differ between keyboard maps.
    static const char* const kNames[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
    // The state is cleared only after the indicator query has succeeded. Bit i follows the kNames
    // order: Caps is bit 0, Num bit 1, Scroll bit 2. A name the server does not know stays None
    // and leaves its bit clear.
    state = 0;
    for (unsigned i = 0; i < 3; ++i) {
        const Atom atom = XInternAtom(display, kNames[i], True);
        Bool on = False;
        if (atom != None && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) &&
            on)
            state |= 1u << i;
    }
    return true;
#else
    (void)state;
    return false;
#endif
}

CLockIndicators::CLockIndicators(QStatusBar* statusBar) : QObject(statusBar) {
    static const char* const kTexts[3] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        m_panes[i] = new QLabel(QString::fromLatin1(kTexts[i]), statusBar);
        m_panes[i]->setFrameShape(QFrame::Panel);
        m_panes[i]->setFrameShadow(QFrame::Sunken);
        m_panes[i]->setAlignment(Qt::AlignCenter);
        // Every pane gets the width of the widest label, "SCRL", plus 10 pixels, so all three
        // panes are equally wide.
        m_panes[i]->setMinimumWidth(
            m_panes[i]->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 10);
        statusBar->addPermanentWidget(m_panes[i]);
    }
    // The lock keys may change in any window: look now and then.
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &CLockIndicators::Update);
    m_timer.start();
    Update();
}

void CLockIndicators::Update() {
    unsigned state = 0;
    // A state that cannot be read is shown as all locks off.
    if (!ReadLockState(state))
        state = 0;
    m_nState = state;
    // A pane is enabled when its bit is set and disabled when it is clear. For example, state 5
    // (binary 101) lights CAP and SCRL.
    for (int i = 0; i < 3; ++i)
        m_panes[i]->setEnabled((state >> i) & 1u);
}
