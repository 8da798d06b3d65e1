<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>QObject</name>
    <message>
        <source>The fixture &quot;%1&quot; can not be calibrated..txt</source>
        <translation>The fixture &quot;%1&quot; can not be calibrated.</translation>
    </message>
    <message>
        <source>The calibration process was aborted, since an error occurred during the execution of the script..txt</source>
        <translation>The calibration process was aborted, since an error occurred during the execution of the script.</translation>
    </message>
</context>
<context>
    <name>QtOptaskGeneric</name>
    <message>
        <source>OptaskInfo.txt</source>
        <translation>Manages the fixtures of the measuring machine: load, unload, calibrate, define and group them.</translation>
    </message>
    <message>
        <source>User control.txt</source>
        <translation>User control</translation>
    </message>
    <message>
        <source>You have to login in order to use the fixture manager..txt</source>
        <translation>You have to login in order to use the fixture manager.</translation>
    </message>
</context>
</TS>
