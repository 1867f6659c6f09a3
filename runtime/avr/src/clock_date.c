// The time of day and the clock's date: the clock's tick count counts the ticks since
// midnight (vd_rtcFreq a second), its day count the days of the calendar (date.c).
#include "vandrel.h"

void vdGetTime(uint8_t* hour, uint8_t* minute, float* second, uint32_t tick) {
    const uint32_t perMinute = VD_DWORD_VAL(vd_ticksPerMin);
    *hour = (uint8_t)(tick / VD_DWORD_VAL(vd_ticksPerHour));
    tick %= VD_DWORD_VAL(vd_ticksPerHour);
    *minute = (uint8_t)(tick / perMinute);
    *second = (float)(tick % perMinute) / VD_FLOAT_VAL(vd_rtcFreqFloat);
}

// The day and the time, read in one piece: midnight cannot come between them.
void vdGetTimestamp(uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* hour, uint8_t* minute,
                    float* second) {
    uint16_t dayNumber;
    uint32_t tick;
    vdBeginAtomic dayNumber = vd_rtc.day;
    tick = vd_rtc.tick;
    vdEndAtomic vdGetDate(year, month, day, dayNumber);
    vdGetTime(hour, minute, second, tick);
}

static uint32_t TickOf(uint8_t hour, uint8_t minute, float second) {
    const float ticks = second * VD_FLOAT_VAL(vd_rtcFreqFloat);
    return hour * VD_DWORD_VAL(vd_ticksPerHour) + minute * VD_DWORD_VAL(vd_ticksPerMin) +
           (ticks > 0 ? (uint32_t)(ticks + 0.5f) : 0);
}

void vdSetDate(uint16_t year, uint8_t month, uint8_t day) {
    const uint16_t dayNumber = vdDateEncode(year, month, day);
    vdBeginAtomic vd_rtc.day = dayNumber;
    vdEndAtomic
}

// Setting the time starts a new tick.
void vdSetTime(uint8_t hour, uint8_t minute, float second) {
    const uint32_t tick = TickOf(hour, minute, second);
    vdBeginAtomic vd_rtc.tick = tick;
    vd_rtc.fastTick = 0;
    vdEndAtomic
}

void vdSetTimestamp(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                    float second) {
    const uint16_t dayNumber = vdDateEncode(year, month, day);
    const uint32_t tick = TickOf(hour, minute, second);
    vdBeginAtomic vd_rtc.day = dayNumber;
    vd_rtc.tick = tick;
    vd_rtc.fastTick = 0;
    vdEndAtomic
}

// The time of day packed as the FAT file system stores it (seconds in twos).
uint32_t vdGetTimeVal(uint32_t tick) {
    uint8_t hour, minute;
    float second;
    vdGetTime(&hour, &minute, &second, tick);
    return (uint32_t)hour << 11 | minute << 5 | (uint8_t)second >> 1;
}
