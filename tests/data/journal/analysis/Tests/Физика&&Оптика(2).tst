<№1>
=:TEdt
0
=:cntTO
1
=:tOtv1
0
=:cntO
2
=:Otv1
1. Да
=:Otv2
2. Нет
=:TypAnsw
1
=:Vpr
<HTML>
<BODY>Свет - волна?</BODY>
</HTML>
End <№1>
<№2>
=:TEdt
0
=:Registr
false
=:Maska
false
=:AStr
ЛУЧ
=:TypAnsw
3
=:Vpr
<HTML>
<BODY>Узкий пучок света?</BODY>
</HTML>
End <№2>
<Conf>
=:cntF
0
=:cntV
2
End <Conf>
