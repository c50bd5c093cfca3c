#pragma once
// The object runtime in one include.
#include "runtime/Object.h"
#include "runtime/Selector.h"
#include "runtime/Class.h"
#include "runtime/Send.h"
#include "runtime/Mismatch.h"
#include "runtime/Ivar.h"
#include "runtime/Hook.h"
#include "runtime/Sync.h"
#include "runtime/Image.h"
