#pragma once

// The chart canvases and the HTTP socket that the main window lays out come
// from their own subsystems; until one is built, a plain stand-in keeps the
// window's layout complete.

#include <QObject>
#include <QWidget>

#if __has_include("usage/BarGraphClass.h")
#include "usage/BarGraphClass.h"
#else
class BarGraphClass : public QWidget
{
public:
    explicit BarGraphClass(QWidget *parent = nullptr) : QWidget(parent) {}
};
#endif

#if __has_include("rankings/SnrGraphingClass.h")
#include "rankings/SnrGraphingClass.h"
#else
class SnrGraphingClass : public QWidget
{
public:
    explicit SnrGraphingClass(QWidget *parent = nullptr) : QWidget(parent) {}
};
#endif

#if __has_include("platform/HttpSocket.h")
#include "platform/HttpSocket.h"
#else
class HttpSocket : public QObject
{
public:
    explicit HttpSocket(QObject *parent = nullptr) : QObject(parent) {}
};
#endif
