// The conversion of the whole stored model between SI and gravitational
// units: forces, moments, load intensities and spring constants by the
// gravity constant, the elastic moduli E and G by 10; coordinates, lengths
// and section dimensions stay as they are. A spring constant stays a spring:
// it is never written as a text that the analysis reads as fixed or free.
#pragma once

#include "platform/Database.h"

// Whether converting with `gravity` leaves every force, moment, intensity
// and spring constant of the model on `db` within a Single; a gravity
// constant far from 1 can make them too large to store. The moduli, scaled
// by 10 whatever the constant, are not looked at.
bool ForcesFitAfterConversion(dao::Database& db, bool toSI, double gravity);

// Converts every table of the model on `db` in one transaction: all of it or,
// when a write fails (the failure is passed on), nothing. `toSI` converts from
// gravitational to SI units (forces times `gravity`, moduli times 10), else
// the other way. The basic data row is not touched.
void ConvertModelUnits(dao::Database& db, bool toSI, double gravity);
