<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QEditString</name>
    <message>
        <source>Choose the file.</source>
        <translation>Choose the file.</translation>
    </message>
</context>
</TS>
