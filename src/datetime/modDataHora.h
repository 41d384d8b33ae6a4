#pragma once

#include "datetime/Currency.h"

#include <QString>
#include <QVariant>

#include <cstdint>

// Date and time routines for fields typed in the Brazilian order day/month/year.
// Dates are date values (days since 30/12/1899, the fraction the time of day; 0 is no
// date). An optional bound is absent when it is an invalid QVariant.
namespace modDataHora
{

// Date entry and stepping.
QString ValidateDate(const QString &texto, bool mesAno, const QVariant &limiteInferior = {},
                     const QVariant &limiteSuperior = {});
QString ChangeDate(const QString &texto, std::int16_t &codigoTecla, bool mesAno,
                   const QVariant &limiteInferior = {}, const QVariant &limiteSuperior = {});
bool ConfereDatasPeriodo(QString &inicio, QString &fim, bool mesAno,
                         const QVariant &limiteInferior = {}, const QVariant &limiteSuperior = {});
double TextToDate(const QString &texto);
QString DateToText(double data, bool mesAno);
double MonthYearToDate(const QString &texto);

// Calendar helpers.
QString PegarMes(std::int16_t mes, bool nomeCompleto);
std::int16_t NumeroMes(const QString &nome);
std::int16_t DaysInMonth(double data);
std::int16_t NumeroDeAnos(double primeira, double segunda);
QString GetMonthYear(double data);
double FirstDayOfMonth(double data);
std::int32_t GetYearMonth(double data);
std::int32_t GetYearMonthValue(double data);
double YearMonthToDate(std::int32_t anoMes);
double DateTimeSerial(std::int16_t ano, std::int16_t mes, std::int16_t dia, std::int16_t hora,
                      std::int16_t minuto, std::int16_t segundo);

// Times of day and durations.
std::int32_t GetMinutesOfDay(double data);
std::int32_t GetSecondsOfDay(double data);
double GetCleanTime(double data);
QString GetShortTime(double data);
QString MinutesToTime(std::int32_t minutos, std::int32_t digitos, bool mostrarZero);
QString SecondsToTime(std::int32_t segundos, std::int32_t digitos, bool mostrarZero);
QString HoursToTime(datetime::Currency horas, std::int32_t digitos, bool mostrarZero);
std::int32_t TimeToMinutes(const QString &texto);
datetime::Currency TimeToHours(const QString &texto);
QString ValidateTime(const QString &texto, std::int32_t digitos, bool zero, bool horaDoDia);

} // namespace modDataHora
