#pragma once

#include <QMainWindow>

// The main window. Each subsystem defines its own methods of it in its own
// folder (mainwindow/, polling/, usage/, rankings/); the sections below keep
// their declarations apart.
class Window1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit Window1(QWidget *parent = nullptr);
    ~Window1() override;

    // ---- main window: layout, controls, slots, Setup, Logs, Edit menu ----

    // ---- end of main window section ----

    // ---- polling: receivers, users, logs, health, ignore rules, alarms ----

    // ---- end of polling section ----

    // ---- alarms, ignore rules, notifications ----

    // ---- end of alarms section ----

    // ---- usage: usage table and graphs ----

    // ---- end of usage section ----

    // ---- rankings: ranking list and SNR history ----

    // ---- end of rankings section ----

    // ---- dx labels: the way the editor is opened ----

    // ---- end of dx labels section ----

private:
    // ---- main window private ----

    // ---- end of main window private ----

    // ---- polling private ----

    // ---- end of polling private ----

    // ---- alarms private ----

    // ---- end of alarms private ----

    // ---- usage private ----

    // ---- end of usage private ----

    // ---- rankings private ----

    // ---- end of rankings private ----
};

// The main window, created and opened on first use.
Window1 &window1();
