/*
 * Issues three queries for one fixture name on a single execution object, resetting the parameters
 * and binding the name and output variables before each run. A benchmark can then time the host's
 * cost per fixture without the service layer. The outputs are only kept alive, not used.
 */
#pragma once

#include "QuintaskExec.h"

#include <QString>

#include <benchmark/benchmark.h>

// The three runs the service makes for one fixture, straight on the host's execution object.
inline void hostCommandRuns(const QString& name)
{
    // The name is converted once, and this byte array lives until the function returns, so its
    // constData pointer stays valid through all three runs.
    const QByteArray local = name.toLocal8Bit();
    CQuintaskExec* exec = GetQuintaskExec("GET FIXTURE INFO", true, true);
    CString factoryId, identNo, expiry, calibrated, image;
    int status = 0, calibrationStatus = 0;
    double x = 0, y = 0, z = 0, a = 0, b = 0, c = 0;
    exec->InitExec();
    // Each run starts from ResetParameterAlgEx and binds NAME again before adding its own output
    // parameters.
    exec->ResetParameterAlgEx();
    exec->SetParameterAlgEx("NAME", local.constData());
    exec->SetParameterAlgEx("&FACTORY_ID", &factoryId);
    exec->SetParameterAlgEx("&IDENT_NO", &identNo);
    exec->SetParameterAlgEx("&STATUS", &status);
    exec->SetParameterAlgEx("&EXPIRY_DATE", &expiry);
    exec->SetParameterAlgEx("&CALIBRATION_DATE", &calibrated);
    exec->SetParameterAlgEx("&CALIBRATION_STATUS", &calibrationStatus);
    exec->ExecAlgEx(false);
    // A const char* thrown by the image run is swallowed, so the coordinate run still happens;
    // other exception types propagate to the caller.
    try {
        exec->ResetParameterAlgEx();
        exec->SetParameterAlgEx("NAME", local.constData());
        exec->SetParameterAlgEx("&IMAGE_PATH", &image);
        exec->ExecAlgEx(false);
    } catch (const char*) {}
    exec->ResetParameterAlgEx();
    exec->SetParameterAlgEx("NAME", local.constData());
    exec->SetParameterAlgEx("&X", &x);
    exec->SetParameterAlgEx("&Y", &y);
    exec->SetParameterAlgEx("&Z", &z);
    exec->SetParameterAlgEx("&A", &a);
    exec->SetParameterAlgEx("&B", &b);
    exec->SetParameterAlgEx("&C", &c);
    exec->ExecAlgEx(false);
    // Only status goes through DoNotOptimize, to keep the compiler from discarding the runs.
    benchmark::DoNotOptimize(status);
}
