// The calendar of the real-time clock: its day count numbers the days from 1 January 1999
// (day 0). Years run from 1999 to 2177. The time of day and the clock's own date are in
// clock_date.c: they need the clock's link-time values, which a build without the clock
// does not give.
#include "vandrel.h"

#define VD_FIRST_YEAR 1999

static uint8_t IsLeap(uint16_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static uint16_t DaysInYear(uint16_t year) { return IsLeap(year) ? 366 : 365; }

static const uint8_t monthDays[12] PROGMEM = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

static uint8_t DaysInMonth(uint16_t year, uint8_t month) {
    return (uint8_t)(pgm_read_byte(&monthDays[month - 1]) + (month == 2 && IsLeap(year)));
}

// The year of a day number; the day within it (0 the first) is left in *rest.
static uint16_t YearOf(uint16_t dayNumber, uint16_t* rest) {
    uint16_t year = VD_FIRST_YEAR;
    while (dayNumber >= DaysInYear(year)) dayNumber -= DaysInYear(year++);
    *rest = dayNumber;
    return year;
}

// GetDayNumber(year, day of year): the day of the year counts from 1.
uint16_t vdGetDayNumber(uint16_t year, uint16_t dayOfYear) {
    uint16_t number = 0;
    for (uint16_t y = VD_FIRST_YEAR; y < year; y++) number += DaysInYear(y);
    return (uint16_t)(number + dayOfYear - 1);
}

uint16_t vdDateEncode(uint16_t year, uint8_t month, uint8_t day) {
    uint16_t dayOfYear = day;
    for (uint8_t m = 1; m < month && m <= 12; m++) dayOfYear += DaysInMonth(year, m);
    return vdGetDayNumber(year, dayOfYear);
}

// The day of the year (from 1) of a day number; its year goes to *year when given.
uint16_t vdGetDayOfYear(uint16_t dayNumber, uint16_t* year) {
    uint16_t rest;
    const uint16_t y = YearOf(dayNumber, &rest);
    if (year) *year = y;
    return (uint16_t)(rest + 1);
}

void vdGetDate(uint16_t* year, uint8_t* month, uint8_t* day, uint16_t dayNumber) {
    uint16_t rest;
    const uint16_t y = YearOf(dayNumber, &rest);
    uint8_t m = 1;
    while (rest >= DaysInMonth(y, m)) rest -= DaysInMonth(y, m++);
    *year = y;
    *month = m;
    *day = (uint8_t)(rest + 1);
}

// Sunday is 1, Saturday 7; day 0 was a Friday.
uint8_t vdGetDayOfWeek(uint16_t dayNumber) { return (uint8_t)((dayNumber + 5) % 7 + 1); }

// The date packed as the FAT file system stores it; a year the packing cannot hold
// (one past 2107) gives 0, which no date packs to.
uint16_t vdGetDateVal(uint16_t dayNumber) {
    uint16_t year;
    uint8_t month, day;
    vdGetDate(&year, &month, &day, dayNumber);
    if (year > 2107) return 0;
    return (uint16_t)((year - 1980) << 9 | month << 5 | day);
}
