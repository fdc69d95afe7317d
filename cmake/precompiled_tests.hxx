// The tests' precompiled header: the optimised code's heavy headers and GoogleTest's. QtTest's
// headers stay out: they depend on defines that differ from one test program to the next.
#pragma once
#include <precompiled.hxx>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
