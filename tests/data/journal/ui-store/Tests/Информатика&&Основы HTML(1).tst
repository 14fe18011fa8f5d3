<№1>
=:TEdt
0
=:cntTO
1
=:cntO
3
=:Otv3
3. Рим
=:Otv2
2. Лондон
=:tOtv1
0
=:Otv1
1. Париж
=:TypAnsw
1
=:Vpr
<HTML>
<BODY>Столица Франции?</BODY>
</HTML>
End <№1>
<№2>
=:TEdt
0
=:AnswR
4#9#
=:AnswL
2+2#3*3#
=:TypAnsw
2
=:Vpr
<HTML>
<BODY>Сопоставьте выражения и значения</BODY>
</HTML>
End <№2>
<№3>
=:TEdt
0
=:Registr
false
=:Maska
false
=:AStr
МОСКВА
=:TypAnsw
3
=:Vpr
<HTML>
<BODY>Столица России?</BODY>
</HTML>
End <№3>
<Conf>
=:cntF
0
=:cntV
3
End <Conf>
