#pragma once
// The Foundation stand-in in one include.
#include "foundation/NSArray.h"
#include "foundation/NSData.h"
#include "foundation/NSDate.h"
#include "foundation/NSDictionary.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSNumber.h"
#include "foundation/NSPredicate.h"
#include "foundation/NSString.h"
#include "foundation/Equality.h"
