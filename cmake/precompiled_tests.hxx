// The tests' precompiled header: the optimised code's heavy headers and GoogleTest's, and the
// Qt headers that nearly every test program reaches through QtTest, the fixtures and the test
// service (windows and events, sockets and requests, threads). QtTest's own headers stay out:
// they depend on defines that differ from one test program to the next.
#pragma once
#include <precompiled.hxx>
#include <future>

#include <QAbstractItemModel>
#include <QCborValue>
#include <QGuiApplication>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
